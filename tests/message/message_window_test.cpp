// The message window and the choice window on their real templates: typing, skipping, pages, the
// back log, portraits, the answers' cross and the report protocol frame by frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/choice_window_controller.hpp"
#include "message/message_window_controller.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using Message::ChoiceWindowController;
using Message::MessageWindowController;
using Message::MessageWindowManager;

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = fs::path(__FILE__).parent_path() / ".." / ".." / "assets";

// Stands in for the event step that opened a message ending in a choice: it reads the report in
// its update, enables its follow-up and, like that step, leaves the value for the window to clear.
class StepStandIn : public engine::Component {
 public:
  engine::Component* followUp = nullptr;
  int seen = 0;
  std::uint64_t seenAt = 0;
  void update() override {
    auto* m = MessageWindowManager::GetInstance();
    if (seen == 0 && m->returnValue > 0) {
      seen = m->returnValue;
      seenAt = world().time().frameCount;
      followUp->setEnabled(true);
    }
  }
};

// Notes what the mailbox holds in its first update.
class FollowUp : public engine::Component {
 public:
  int firstValue = -1;
  std::uint64_t firstAt = 0;
  void update() override {
    if (firstAt != 0) return;
    firstValue = MessageWindowManager::GetInstance()->returnValue;
    firstAt = world().time().frameCount;
  }
};

class Windows : public testing_support::WorldFixture {
 protected:
  Windows() {
    fs::create_directories(dir.path() / "Templates");
    fs::copy(kAssets / "Templates/Windows", dir.path() / "Templates/Windows", fs::copy_options::recursive);
    dir.write("MasterData/Localization.csv",
              "key,jp,en,es\n"
              "button36,つぎへ,Next,Seguir\n"
              "button19,えらぶ,Choose,Elegir\n"
              "hello,やあ{0}！,Hello {0}!,Hola {0}\n"
              "second,にまいめ,Second page,Segunda\n"
              "third,{0}です,Third {0},Tercera {0}\n"
              "wide,a😀b,a😀b,a😀b\n"
              "long,x,"
                  + std::string(120, 'x') + ",x\n"
              "question,どれ？,Which one?,Cual?\n"
              "yes,はい,Yes,Si\n"
              "no,いいえ,No,No\n"
              "maybe,たぶん,Maybe,Quizas\n"
              "later,あとで,Later,Luego\n"
              "threeLines,x,x,\"Aprender los nombres de las estrellas con el buho\n"
              "Aprender los nombres de las estrellas con el buho\nAprender los nombres de las estrellas con el buho\"\n");
    world().assets().setRoot(dir.path());
    world().assets().addRoot(PAWPARADE_GENERATED_ASSET_DIR);  // the windows' art and the portraits
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    Audio::AudioManager::GetInstance();
    manager = MessageWindowManager::GetInstance();
    manager->messageCtrl = world().loadTemplate("Templates/Windows/MessageWindow");
    manager->choiceCtrl = world().loadTemplate("Templates/Windows/ChoiceWindow");
  }

  struct Press {
    bool select = false, attack = false;
    engine::Vector2 move{};
  };
  void tick() { tick(Press{}); }
  void tick(Press p) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, p.select);
    input_.setKey(engine::Key::X, p.attack);
    input_.setVirtualAxis("Move", p.move);
    input_.endEvents();
    step();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  // A select press and its release.
  void select() {
    tick({.select = true});
    tick();
  }
  std::uint64_t frameCount() const { return testing_support::WorldFixture::frame(); }
  MessageWindowController* window() { return world().findObjectOfType<MessageWindowController>(); }
  ChoiceWindowController* choice() { return world().findObjectOfType<ChoiceWindowController>(); }
  // Types the current page to its end.
  void typeOut() {
    for (int i = 0; i < 400 && window() && window()->textCharNumber < MessageWindowController::Utf16Length(
                                                            window()->messages[window()->messageNumber]);
         ++i)
      tick();
  }
  std::size_t sounds() { return log().count("Audio.AudioManager: AudioManager has no sound-effect template"); }
  InputMng::InputManager& controls() { return *InputMng::InputManager::GetInstance(); }

  testing_support::TempDir dir;
  engine::Input input_;
  MessageWindowManager* manager = nullptr;
};

TEST_F(Windows, TypesOneCharacterPerFrameAndAttackShowsThePageFromTheSecondOn) {
  manager->OpenMessageWindow(1, {"long"}, {}, "", false);
  ASSERT_NE(window(), nullptr);
  EXPECT_FLOAT_EQ(window()->displayTextSpeed, 0.01f);
  ticks(119);
  EXPECT_EQ(window()->textCharNumber, 119);
  EXPECT_EQ(window()->messageText->text, std::string(119, 'x'));
  tick();
  EXPECT_EQ(window()->displayText, std::string(120, 'x'));
  world().destroy(window()->gameObject());
  step();

  // Attack while fewer than two characters are shown only types on.
  struct Case {
    std::vector<bool> attack;
    int shown;
  } cases[] = {{{true}, 1}, {{false, true}, 2}, {{true, false, true}, 11}, {{false, false, false, true}, 11}};
  for (const Case& c : cases) {
    manager->OpenMessageWindow(1, {"second"}, {}, "", false);
    for (bool a : c.attack) tick({.attack = a});
    EXPECT_EQ(window()->textCharNumber, c.shown) << c.attack.size();
    EXPECT_EQ(window()->messageText->text, std::string("Second page").substr(0, c.shown)) << c.attack.size();
    world().destroy(window()->gameObject());
    tick();
  }
}

TEST_F(Windows, ACharacterOutsideTheBasicPlaneCountsTwiceAndIsNeverSplit) {
  manager->OpenMessageWindow(1, {"wide"}, {}, "", false);
  EXPECT_EQ(MessageWindowController::Utf16Length("a😀b"), 4);
  struct Expect {
    int units;
    const char* text;
  } typed[] = {{1, "a"}, {3, "a😀"}, {4, "a😀b"}, {4, "a😀b"}};
  for (const Expect& e : typed) {
    tick();
    EXPECT_EQ(window()->textCharNumber, e.units);
    EXPECT_EQ(window()->messageText->text, e.text);
  }
  // A broken sequence still types to its end, one byte per step.
  EXPECT_EQ(MessageWindowController::Utf16Length("a\xF0\x9F" "b"), 4);
}

TEST_F(Windows, PagesTurnWithSelectAndTheLastReportsOneAndCloses) {
  auto& game = *Game::GameManager::GetInstance();
  manager->OpenMessageWindow(2, {"hello", "second", "third"}, {}, "Mimi", true);
  EXPECT_TRUE(controls().selectButtonTextOn);
  EXPECT_THAT(window()->messages, testing::ElementsAre("Hello Mimi!", "Second page", "Third Mimi"));
  EXPECT_TRUE(window()->choiceTexts.empty());
  EXPECT_THAT(std::vector<std::string>(game.backLog.begin(), game.backLog.begin() + 3),
              testing::ElementsAre("third", "second", "hello"));  // keys, newest first
  EXPECT_EQ(game.backLogFaceID[0], 2);

  tick({.select = true});  // select while typing does nothing
  EXPECT_EQ(window()->messageNumber, 0);
  typeOut();
  EXPECT_EQ(window()->messageText->text, "Hello Mimi!");
  select();
  EXPECT_EQ(window()->messageNumber, 1);
  EXPECT_EQ(window()->textCharNumber, 1);  // the release frame types the first character
  typeOut();
  select();
  typeOut();
  EXPECT_EQ(window()->messageText->text, "Third Mimi");
  EXPECT_EQ(manager->returnValue, 0);
  tick({.select = true});
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(window(), nullptr);

  // A key without a text is an empty page: complete at once, it waits for select.
  manager->OpenMessageWindow(2, {"nosuchkey", "second"}, {}, "", false);
  tick();
  EXPECT_EQ(window()->textCharNumber, 0);
  select();
  EXPECT_EQ(window()->messageNumber, 1);
  world().destroy(window()->gameObject());
  tick();

  // Without the back-log flag nothing is written.
  manager->OpenMessageWindow(2, {"second"}, {}, "", false);
  EXPECT_EQ(game.backLog[0], "third");
}

// A message without pages (its step logged the missing keys) must not hold the scene forever:
// it is one empty page that select ends, with its question if it has one.
TEST_F(Windows, AMessageWithoutPagesIsOneEmptyPageThatSelectEnds) {
  struct Case {
    std::vector<std::string> answers;
    bool asks;
  } cases[] = {{{}, false}, {{"yes", "no"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asks ? "with answers" : "without answers");
    manager->OpenMessageWindow(2, {}, c.answers, "", false);
    ticks(3);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(manager->returnValue, 0) << "it waits for select";
    select();
    if (c.asks) {
      ASSERT_NE(choice(), nullptr);
      choice()->ChoiceButton[1]->click();
      while (manager->returnValue == 0 && frameCount() < 400) tick();
      EXPECT_EQ(manager->returnValue, 2);
      tick();
    } else {
      EXPECT_EQ(manager->returnValue, 1);
      manager->SetReturnValue(0);
      tick();
    }
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(choice(), nullptr);
  }
}

TEST_F(Windows, AMissingFaceKeepsThePreviousPortrait) {
  auto* defaultFace = world().assets().load<engine::Sprite>("Animals/101/face");
  auto* dog = world().assets().load<engine::Sprite>("Animals/2/face");
  ASSERT_NE(defaultFace, nullptr);
  manager->OpenMessageWindow(2, {"second"}, {}, "", false);
  EXPECT_EQ(window()->faceImage->sprite.get(), dog);
  EXPECT_EQ(window()->thisFaceId, 2);
  world().destroy(window()->gameObject());
  step();

  manager->OpenMessageWindow(977, {"second"}, {}, "", false);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Resourceがありません IDAnimals/977/face"));
  EXPECT_EQ(window()->faceImage->sprite.get(), defaultFace);
  EXPECT_EQ(window()->thisFaceId, 977);
  tick();
  EXPECT_EQ(window()->textCharNumber, 1);  // shown anyway
}

TEST_F(Windows, AnOpenDialogHoldsTypingAndPaging) {
  auto* dialog = Dialog::DialogManager::GetInstance();
  manager->OpenMessageWindow(1, {"second", "third"}, {}, "A", false);
  ticks(3);
  dialog->isOpen = true;
  tick({.attack = true});
  ticks(20);
  EXPECT_EQ(window()->textCharNumber, 3);
  dialog->isOpen = false;
  typeOut();
  dialog->isOpen = true;
  select();
  EXPECT_EQ(window()->messageNumber, 0);
  dialog->isOpen = false;
  select();
  EXPECT_EQ(window()->messageNumber, 1);
}

TEST_F(Windows, AChoiceIsReadByTheStepBeforeTheMessageWindowClearsIt) {
  engine::GameObject* stepObject = world().createObject("Step");
  auto* standIn = stepObject->addComponent<StepStandIn>();
  auto* followUp = stepObject->addComponent<FollowUp>();
  followUp->setEnabled(false);
  standIn->followUp = followUp;

  manager->OpenMessageWindow(3, {"question"}, {"yes", "no"}, "", false);
  EXPECT_THAT(window()->choiceTexts, testing::ElementsAre("Yes", "No"));
  typeOut();
  select();
  select();  // pressing again on the last page opens no second window
  ASSERT_EQ(world().findObjectsOfType<ChoiceWindowController>().size(), 1u);
  EXPECT_TRUE(window()->messageEnd);
  EXPECT_FALSE(controls().selectButtonTextOn);
  ChoiceWindowController* c = choice();
  EXPECT_EQ(c->ChoiceTexts[0]->text, "Yes");
  EXPECT_EQ(c->ChoiceTexts[1]->text, "No");
  EXPECT_TRUE(c->ChoiceButton[1]->gameObject()->activeSelf());
  EXPECT_FALSE(c->ChoiceButton[2]->gameObject()->activeSelf());

  tick({.move = {1, 0}});
  EXPECT_EQ(c->selectNum, 2);
  EXPECT_TRUE(controls().selectButtonTextOn);  // "button19" once something is highlighted
  tick({.select = true});
  EXPECT_TRUE(c->select);

  int waited = 0;
  while (manager->returnValue == 0 && waited < 100) {
    tick();
    ++waited;
  }
  EXPECT_EQ(waited, 36);  // frames after the pick: 0.6 s
  const std::uint64_t f = frameCount();
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(standIn->seen, 0);  // reported after the updates of frame F
  EXPECT_NE(window(), nullptr);
  EXPECT_EQ(choice(), nullptr);

  tick();  // F+1: the step reads 2, then the window's wait clears it and the window goes
  EXPECT_EQ(standIn->seen, 2);
  EXPECT_EQ(standIn->seenAt, f + 1);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(window(), nullptr);

  tick();  // F+2: the follow-up's first update finds the mailbox empty
  EXPECT_EQ(followUp->firstAt, f + 2);
  EXPECT_EQ(followUp->firstValue, 0);
}

// Whatever order the windows' routines run in, a report is left for one frame of updates.
TEST_F(Windows, AReportMadeAfterTheMessageStartedWaitingIsStillLeftForTheStep) {
  manager->OpenChoiceWindow({"A", "B"});
  ChoiceWindowController* early = choice();
  manager->OpenMessageWindow(3, {"second"}, {"yes", "no"}, "", false);
  tick();
  early->ChoiceButton[0]->click();  // its 0.6 s wait is older than the message window's
  typeOut();
  select();
  while (manager->returnValue == 0 && frameCount() < 200) tick();
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_NE(window(), nullptr);  // not cleared in the frame of the report
  tick();
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(window(), nullptr);
}

TEST_F(Windows, TheAnswersFollowTheCrossRules) {
  const engine::Vector2 up{0, 1}, down{0, -1}, left{-1, 0}, right{1, 0};
  struct Case {
    int answers, from;
    engine::Vector2 move;
    int to;
  } cases[] = {
      {2, 0, up, 0},    {2, 0, down, 0},  {2, 0, right, 2},          {2, 2, left, 1},
      {1, 0, right, 0}, {4, 0, {0.3f, 0.3f}, 2}, {3, 3, down, 3},    {4, 3, down, 4},
      {4, 0, up, 3},    {4, 4, up, 3},    {4, 3, left, 1},           {4, 1, {0, 0}, 1},
  };
  const std::vector<std::string> texts{"A", "B", "C", "D"};
  for (const Case& c : cases) {
    manager->OpenChoiceWindow({texts.begin(), texts.begin() + c.answers});
    ChoiceWindowController* w = choice();
    w->selectNum = c.from;
    std::size_t before = sounds();
    tick({.move = c.move});
    EXPECT_EQ(w->selectNum, c.to) << c.answers << " answers from " << c.from;
    EXPECT_EQ(sounds() - before, c.to != c.from ? 1u : 0u) << c.answers << " answers from " << c.from;
    world().destroy(w->gameObject());
    tick();
  }

  // Holding a direction moves once; the highlight is yellow, the rest white.
  manager->OpenChoiceWindow({"A", "B", "C"});
  ChoiceWindowController* w = choice();
  std::size_t before = sounds();
  tick({.move = up});
  tick({.move = up});
  EXPECT_EQ(w->selectNum, 3);
  EXPECT_EQ(sounds() - before, 1u);
  const engine::Color yellow = w->ChoiceButtonImage[2]->color;
  EXPECT_FLOAT_EQ(yellow.g, 0.92156863f);
  EXPECT_FLOAT_EQ(yellow.b, 0.015686275f);
  EXPECT_FLOAT_EQ(w->ChoiceButtonImage[0]->color.b, 1);
}

TEST_F(Windows, ATapPicksAtOnceAndReportsAfterSixTenthsOfASecond) {
  auto* dialog = Dialog::DialogManager::GetInstance();
  manager->OpenChoiceWindow({"A", "B", "C", "D"});
  ChoiceWindowController* w = choice();
  tick({.select = true});  // nothing highlighted: select does nothing
  EXPECT_FALSE(w->select);

  dialog->isOpen = true;  // an open dialog blocks the pad, select and taps
  tick({.move = {1, 0}});
  w->ChoiceButton[0]->click();
  EXPECT_EQ(w->selectNum, 0);
  EXPECT_FALSE(w->select);
  dialog->isOpen = false;

  std::size_t before = sounds();
  w->ChoiceButton[2]->click();
  w->ChoiceButton[0]->click();  // a second pick is ignored
  EXPECT_TRUE(w->select);
  EXPECT_EQ(w->selectNum, 3);
  EXPECT_EQ(sounds() - before, 1u);
  EXPECT_FLOAT_EQ(w->ChoiceButtonImage[2]->color.r, 1);
  EXPECT_FLOAT_EQ(w->ChoiceButtonImage[0]->color.r, 0.5f);

  ticks(30);  // the others fade out in half a second; no report yet
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_FLOAT_EQ(w->ChoiceButtonImage[0]->color.a, 0);
  EXPECT_FLOAT_EQ(w->ChoiceTexts[3]->color.a, 0);
  EXPECT_FLOAT_EQ(w->ChoiceButtonImage[2]->color.a, 1);
  ticks(5);
  EXPECT_EQ(manager->returnValue, 0);
  tick();
  EXPECT_EQ(manager->returnValue, 3);
  EXPECT_EQ(choice(), nullptr);
}

// The real templates drawn on the offscreen backend: the panel, the portrait and the text show.
class DrawnWindows : public Windows {
 protected:
  DrawnWindows() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    std::string why;
    auto backend = engine::createOffscreenBackend(engine::kCanvasWidth, engine::kCanvasHeight, &why);
    EXPECT_TRUE(backend) << why;
    render_ = std::make_unique<engine::RenderSystem>(world(), std::move(backend));
    engine::GameObject* cam = world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* camera = cam->addComponent<engine::Camera>();
    camera->backgroundColor = engine::Color::black();
    auto* canvas = world().createObject("Canvas")->addComponent<engine::Canvas>();
    canvas->worldCamera = camera;
    manager->managerCanvas = canvas;
  }
  void TearDown() override {
    render_.reset();
    Windows::TearDown();
  }
  std::shared_ptr<engine::ImageData> drawn(const char* name) {
    tick();
    std::string why;
    auto img = render_->captureFrame(true, &why);
    EXPECT_TRUE(img) << why;
    // For a person to look at: PAWPARADE_KEEP_SHOTS=folder keeps the pictures.
    if (const char* keep = std::getenv("PAWPARADE_KEEP_SHOTS"); img && keep) {
      EXPECT_TRUE(engine::saveImagePng(*img, fs::path(keep) / (std::string(name) + ".png"), &why)) << why;
    }
    return img;
  }
  // Pixels of world rectangle [x0, x1] × [y0, y1] that differ between two pictures.
  static int changed(const engine::ImageData& a, const engine::ImageData& b, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (int py = 0; py < a.height(); ++py)
      for (int px = 0; px < a.width(); ++px) {
        float wx = px + 0.5f - engine::kCanvasWidth / 2.0f, wy = engine::kCanvasHeight / 2.0f - py - 0.5f;
        if (wx < x0 || wx > x1 || wy < y0 || wy > y1) continue;
        engine::Rgba8 p = a.at(px, py), q = b.at(px, py);
        n += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    return n;
  }
  std::unique_ptr<engine::RenderSystem> render_;
};

TEST_F(DrawnWindows, ThePanelPortraitTextAndAnswersAreDrawn) {
  auto empty = drawn("empty");
  manager->OpenMessageWindow(1, {"question"}, {"yes", "no", "maybe", "later"}, "", false);
  auto opened = drawn("message-opened");
  typeOut();
  auto typed = drawn("message-typed");
  // The window across the bottom, the cat in its frame, then the words in the panel.
  EXPECT_GT(changed(*empty, *opened, -310, -180, 310, -64), 40000);
  EXPECT_GT(changed(*empty, *opened, -300, -164, -216, -80), 4000);
  EXPECT_GT(changed(*opened, *typed, -180, -160, 300, -80), 100);
  select();
  tick({.move = {0, 1}});
  auto choices = drawn("choice");
  // Four answers in a cross above the message; the top one is highlighted.
  for (engine::Vector2 at : {engine::Vector2{-124, 40}, {124, 40}, {0, 96}, {0, -16}})
    EXPECT_GT(changed(*typed, *choices, at.x - 80, at.y - 20, at.x + 80, at.y + 20), 3000) << at.x << "," << at.y;
  // The answers are drawn like the message panel: its rim and its cream inside; the highlight's
  // yellow turns the top one's cream gold and keeps its rim dark.
  auto at = [&](float x, float y) {
    return choices->at(static_cast<int>(x + engine::kCanvasWidth / 2.0f), static_cast<int>(engine::kCanvasHeight / 2.0f - y));
  };
  auto same = [](engine::Rgba8 a, engine::Rgba8 b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  const engine::Rgba8 panelInside = at(200, -150), panelRim = at(60 - 256 + 1, -120);
  EXPECT_TRUE(same(panelInside, {0xff, 0xf4, 0xdc, 255}));
  EXPECT_TRUE(same(at(-124 + 40, 40), panelInside)) << "answer 1 inside";
  EXPECT_TRUE(same(at(124 - 84 + 1, 40), panelRim)) << "answer 2 rim";
  engine::Rgba8 gold = at(70, 96), goldRim = at(-84 + 1, 96);
  EXPECT_EQ(gold.r, 255);
  EXPECT_NEAR(gold.g, 0xf4 * 0.92156863, 1.0);
  EXPECT_NEAR(gold.b, 0xdc * 0.015686275, 1.0);
  EXPECT_NEAR(goldRim.r, panelRim.r, 1.0);
  EXPECT_LT(goldRim.g, panelRim.g);
  EXPECT_LT(goldRim.r + goldRim.g + goldRim.b, 160) << "the highlight keeps a dark rim";
}

TEST_F(DrawnWindows, ThreeLongLinesFitTheTextPanel) {
  Game::GameManager::GetInstance()->language = 3;
  manager->OpenMessageWindow(1, {"threeLines"}, {}, "", false);
  auto opened = drawn("three-lines-opened");
  typeOut();
  auto typed = drawn("three-lines");
  // Text on each of the three lines, none below the panel's inside or beyond its right edge.
  for (float y : {-96.0f, -120.0f, -144.0f})
    EXPECT_GT(changed(*opened, *typed, -180, y - 8, 300, y + 8), 50) << y;
  EXPECT_EQ(changed(*opened, *typed, -200, -187, 330, -170), 0);
  EXPECT_EQ(changed(*opened, *typed, 300, -180, 333, -64), 0);
}

}  // namespace
