// The highlight frame and the digit widget.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/selection_widgets.hpp"
#include "engine/render/ui/canvas.hpp"
#include "world_fixture.hpp"

using Dialog::NumberSet;

namespace {

// Runs number drawing and the selection frame in a live world with made-up sprites. The
// constructor builds ten sprites and a canvas, the tests and digitTemplate() give raw pointers to
// those sprites to digit controls, and shown() reads a drawn number back as text. The fixture
// keeps ownership of the sprites, so those pointers must not be used after it is gone.
class Widgets : public testing_support::WorldFixture {
 protected:
  Widgets() {
    // Digit templates whose sprites are told apart by their size: digit d is (d + 1) × 8 pixels.
    for (int d = 0; d < 10; ++d) {
      images.push_back(engine::ImageData::create(d + 1, 8, engine::Rgba8{255, 255, 255, 255}));
      sprites.push_back(std::make_unique<engine::Sprite>(images.back(), engine::PixelRect{0, 0, d + 1, 8},
                                                         engine::Vector2{0.5f, 0.5f}));
    }
    canvas = world().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
  }
  // The object is switched off before it gets its components and comes back switched off, so a
  // test that wants it live must activate it.
  engine::GameObject* digitTemplate(const std::string& name) {
    engine::GameObject* t = world().createObject(name);
    t->setActive(false);
    t->addComponent<engine::RectTransform>();
    t->addComponent<engine::Image>();
    auto* ctrl = t->addComponent<Dialog::NumCtrl>();
    for (int d = 0; d < 10; ++d) ctrl->sp[static_cast<std::size_t>(d)] = sprites[static_cast<std::size_t>(d)].get();
    return t;
  }
  // What a number object shows now: digits as "5", a small one as "s5", the dot as ".".
  std::vector<std::string> shown(engine::GameObject* number) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < number->childCount(); ++i) {
      engine::GameObject* c = number->child(i);
      // Replaced digits remain children until the frame ends; without this skip, a second
      // CreateNum() in one frame would show old and new digits together.
      if (c->destroyRequested()) continue;
      auto* image = c->getComponent<engine::Image>();
      if (!c->getComponent<Dialog::NumCtrl>()) {
        out.push_back(".");
        continue;
      }
      // Undoes the width code from the constructor: a sprite 6 pixels wide is digit 5. An image
      // without a sprite gives -1, which matches no expected text.
      int d = image->sprite ? image->sprite->rect().w - 1 : -1;
      // Relies on a copy's name still starting with its template's name, "Small".
      out.push_back((c->name().rfind("Small", 0) == 0 ? "s" : "") + std::to_string(d));
    }
    return out;
  }

  std::vector<std::shared_ptr<engine::ImageData>> images;
  std::vector<std::unique_ptr<engine::Sprite>> sprites;
  engine::GameObject* canvas = nullptr;
};

TEST_F(Widgets, NumbersAreDrawnDigitByDigit) {
  // Template files hold the digit templates in the game; here they are live disabled objects.
  engine::GameObject* host = world().createObject("Number", canvas);
  auto* number = host->addComponent<NumberSet>();
  testing_support::TempDir dir;
  world().assets().setRoot(dir.path());
  // Writes a one-object template file, loads it and fills in the sprites afterwards, because they
  // exist only in memory and the JSON does not name them.
  auto asTemplate = [&](const std::string& name, bool digit) {
    std::string comps = digit ? R"([{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}, {"type": "Dialog.NumCtrl"}])"
                              : R"([{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}])";
    dir.write("Digits/" + name + ".json", R"({"objects": [{"name": ")" + name + R"(", "active": false, "components": )" + comps + "}]}");
    engine::Template* t = world().loadTemplate("Digits/" + name);
    auto* ctrl = t->root().getComponent<Dialog::NumCtrl>();
    // The dot has no NumCtrl, so there is nothing to fill in for it.
    if (ctrl)
      for (int d = 0; d < 10; ++d) ctrl->sp[static_cast<std::size_t>(d)] = sprites[static_cast<std::size_t>(d)].get();
    return t;
  };
  number->pref_num_medium = asTemplate("Medium", true);
  number->pref_num_small = asTemplate("Small", true);
  number->pref_num_dot = asTemplate("Dot", false);
  number->color = {1, 0.5f, 0, 1};

  number->smallDigit = 1;
  number->CreateNum(0);
  EXPECT_THAT(shown(host), testing::ElementsAre("0"));
  number->useSmall = true;
  // The last digit goes behind the dot and is drawn small, so 1195 reads as 119.5.
  number->CreateNum(1195);
  EXPECT_THAT(shown(host), testing::ElementsAre("1", "1", "9", ".", "s5"));
  number->smallDigit = 5;
  // Here smallDigit is more than the four digits of 1195, so a leading zero fills the number up to
  // 01195; the .3 is not drawn.
  number->CreateNum(1195.3f);
  EXPECT_THAT(shown(host), testing::ElementsAre("0", "1", "1", "9", ".", "s5"));
  step();  // the old digits go at the end of the frame
  // The three calls drew 1, 5 and 6 children; only the last six are left.
  EXPECT_EQ(host->childCount(), 6u);
  EXPECT_EQ(host->child(0)->getComponent<engine::Image>()->color, (engine::Color{1, 0.5f, 0, 1}));
}

TEST_F(Widgets, ADigitOutsideZeroToNineShowsZero) {
  engine::GameObject* d = digitTemplate("Digit");
  d->setActive(true);
  auto* ctrl = d->getComponent<Dialog::NumCtrl>();
  // The values just outside each end of the range, and one far beyond it.
  for (int bad : {-1, 10, 42}) {
    ctrl->ChangeSprite(bad);
    EXPECT_EQ(d->getComponent<engine::Image>()->sprite.get(), sprites[0].get()) << bad;
  }
  ctrl->ChangeSprite(7);
  EXPECT_EQ(d->getComponent<engine::Image>()->sprite.get(), sprites[7].get());
}

TEST_F(Widgets, TheFrameTakesTheSizeAtOnceAndGlidesMostOfTheWayInAQuarterSecond) {
  auto element = [&](const std::string& name, engine::Vector2 at, engine::Vector2 size) {
    auto* rt = world().createObject(name, canvas)->addComponent<engine::RectTransform>();
    rt->sizeDelta = size;
    rt->setAnchoredPosition(at);
    return rt;
  };
  auto* a = element("A", {-100, 0}, {80, 30});
  auto* b = element("B", {100, 50}, {120, 40});
  // The frame starts at A's place but with another size, so the check after the first step shows
  // that it took its size from A.
  auto* frameRect = element("Frame", {-100, 0}, {10, 10});
  auto* frame = frameRect->gameObject()->addComponent<Dialog::SelectionFlame>();
  frame->choice = {a, b};
  frame->thisrect = frameRect;
  step();
  EXPECT_EQ(frameRect->size(), (engine::Vector2{80, 30}));
  frame->SetPosition(1);
  // No step lies between, so the size must change inside SetPosition() itself; only the position
  // is left to glide.
  EXPECT_EQ(frameRect->size(), (engine::Vector2{120, 40}));
  engine::Vector3 start = frameRect->transform().position();
  engine::Vector3 goal = b->transform().position();
  step(15);
  // The distance still to go divided by the whole distance, so a uniform canvas scale cancels out.
  float left = (goal - frameRect->transform().position()).length() / (goal - start).length();
  EXPECT_LT(left, 0.1f);  // (1 − 1/6)^15 ≈ 0.065 of the way is left
  // Only choices 0 and 1 exist, so 5 must be reported, under the frame object's name.
  frame->SetPosition(5);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Frame: SelectionFlame has no choice 5"));
}

}  // namespace

// The game's own digit templates and their sprites from the digit sheet.
class ShippedDigits : public testing_support::WorldFixture {
 protected:
  ShippedDigits() : WorldFixture(PAWPARADE_ASSET_DIR) {}
};

TEST_F(ShippedDigits, TheTemplatesShowTheSheetsDigits) {
  engine::GameObject* canvas = world().createObject("Canvas");
  canvas->addComponent<engine::Canvas>();
  engine::GameObject* host = world().createObject("Number", canvas);
  auto* number = host->addComponent<NumberSet>();
  number->pref_num_medium = world().loadTemplate("Templates/Widgets/DigitMedium");
  number->pref_num_small = world().loadTemplate("Templates/Widgets/DigitSmall");
  number->pref_num_dot = world().loadTemplate("Templates/Widgets/DigitDot");
  number->useSmall = true;
  number->smallDigit = 1;
  number->CreateNum(425);
  std::vector<std::string> shown;
  // CreateNum() ran once on this host, so there are no replaced digits to skip here.
  for (std::size_t i = 0; i < host->childCount(); ++i) {
    auto* image = host->child(i)->getComponent<engine::Image>();
    // Stops the test on a missing image or sprite, since the next lines dereference both.
    ASSERT_TRUE(image && image->sprite) << host->child(i)->name();
    EXPECT_FALSE(image->sprite->isPlaceholder());
    shown.push_back(image->sprite->path());
  }
  EXPECT_THAT(shown, testing::ElementsAre("Sprites/Digits/Digits#medium_4", "Sprites/Digits/Digits#medium_2",
                                          "Sprites/Digits/Digits#dot", "Sprites/Digits/Digits#small_5"));
  for (const auto& e : log().entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}
