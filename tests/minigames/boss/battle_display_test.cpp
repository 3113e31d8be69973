// The battle's display pieces, each on a small object built here and stepped at 1/60 s: the
// action line's typing (by character, Japanese too) and when it goes, the counters' icons and
// multiplier, the bars' glide (a bar of 1000 settles on its value), the beam, the curtain, the
// shaking root, the boss's blink and wipe, the animal's picture, the turn label and the wave.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "minigames/boss/battle_display.hpp"
#include "world_fixture.hpp"

using namespace Boss;

namespace {

// Each display component is put on a hand-built object and driven through tick(), which feeds one
// frame of input and steps the world 1/60 s, so durations are checked as frame counts: 30 ticks
// are half a second. Derived fixtures add a counter, gauge bars or the boss's picture, and the
// tests read the components' public fields between ticks. Objects expected to remove themselves
// are held through a Ref and asked about with gone(), because a plain pointer would dangle after
// the frame that frees them. The parameterised tests take their timings and expected values from
// small case structs.
class BattleDisplay : public testing_support::WorldFixture {
 protected:
  BattleDisplay() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Dialog::DialogManager::GetInstance()->isOpen = false;
    // The typing tests count on one character appearing per tick at this speed; a slower setting
    // would upset their frame counts.
    Game::GameManager::GetInstance()->displayTextSpeed = 0.01f;
    tick();
    // Cleared after the first frame, so that log checks see only what the test itself caused.
    log().clear();
  }

  // Key and button are written on every call, so a plain tick() also releases whatever the tick
  // before held down. Input has to be set between beginFrame and endEvents, ahead of the step that
  // reads it.
  void tick(bool select = false, bool mouse = false) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, select);
    input_.setMouseButton(0, mouse);
    input_.endEvents();
    step();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  // Through a reference: the object is freed at the end of the frame its destruction was asked in.
  static bool gone(const engine::Ref<engine::GameObject>& o) { return !o || o->destroyRequested(); }

  // An action-line template (disabled) under a window object, and an enabled copy of it.
  LastBossMessageController* line(const std::string& text, bool wait, float stay = 1) {
    // Built on first use and then shared by later calls in the same test. The object is switched
    // off before its component is added, so the template itself never types or times out.
    if (!prototype_) {
      engine::GameObject* window = world().createObject("Window");
      engine::GameObject* o = world().createObject("Line", window);
      o->setActive(false);
      prototype_ = o->addComponent<LastBossMessageController>();
      prototype_->messageText = o->addComponent<engine::Text>();
    }
    // The stay is set on the template before Create, and the copy takes it from there.
    prototype_->destroyTimer = stay;
    return LastBossMessageController::Create(*prototype_, text, wait, {0.2f, 0.4f, 1, 1});
  }

  engine::Input input_;
  LastBossMessageController* prototype_ = nullptr;
};

// ---- the action line

TEST_F(BattleDisplay, AnActionLineTypesOneCharacterAFrameWholeCodePointsAtATime) {
  // Three code points but seven bytes in UTF-8: three each for the kana and one for the mark.
  // Typing by bytes would show broken characters and end with a count of 7.
  LastBossMessageController* l = line("やあ!", false);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->messageText->color, (engine::Color{0.2f, 0.4f, 1, 1}));
  EXPECT_EQ(l->messageText->text, "");
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    tick();
    shown.push_back(l->messageText->text);
  }
  // The fourth tick has nothing left to type and must leave the text as it is.
  EXPECT_EQ(shown, (std::vector<std::string>{"や", "やあ", "やあ!", "やあ!"}));
  EXPECT_EQ(l->textCharNumber, 3);
  // The template stays for the next line; only the copy goes.
  EXPECT_FALSE(prototype_->gameObject()->destroyRequested());
}

struct LineCase {
  const char* name;
  bool wait;
  bool press;       // select down during the typing
  bool goesByTwo;   // gone two seconds after its last character (it stays one)
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
class ActionLineEnd : public BattleDisplay, public testing::WithParamInterface<LineCase> {};

// Six characters take the first six ticks (1 + 1 + 4). Another 50 ticks stay inside the one-second
// stay, and 70 more bring the total to 120, two seconds after the last character. A waiting line
// needs both the elapsed stay and a press, and a press made during typing is remembered.
TEST_P(ActionLineEnd, ALineGoesAfterItsStayOnlyOnceAWaitedPressHasCome) {
  const LineCase& c = GetParam();
  LastBossMessageController* l = line("abcdef", c.wait);
  const engine::Ref<engine::GameObject> o = l->gameObject();
  tick();
  tick(c.press);  // pressed while typing
  ticks(4);
  ASSERT_TRUE(l->typed());
  ticks(50);  // 0.83 s of its 1 s stay
  EXPECT_FALSE(gone(o));
  ticks(70);
  EXPECT_EQ(gone(o), c.goesByTwo);
  if (!c.goesByTwo) {
    // The stay ran out long ago, so the press alone removes the line within this tick.
    tick(true);  // a late press still lets it go
    EXPECT_TRUE(gone(o));
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, ActionLineEnd,
                         testing::Values(LineCase{"NoWait", false, false, true},
                                         LineCase{"WaitPressedWhileTyping", true, true, true},
                                         LineCase{"WaitNeverPressed", true, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BattleDisplay, APointerPressCountsForAWaitingLine) {
  // With a stay of 0 only the missing press can hold the line once its two characters are out.
  const engine::Ref<engine::GameObject> o = line("ab", true, 0)->gameObject();
  ticks(3);
  EXPECT_FALSE(gone(o));
  tick(false, true);
  EXPECT_TRUE(gone(o));
}

// ---- counters

class Counter : public BattleDisplay {
 protected:
  // The icon and the text are inactive children that serve as templates; what the counter shows
  // appears as active children beside them.
  Counter() {
    engine::GameObject* o = world().createObject("Counter");
    counter = o->addComponent<ParamDisplayController>();
    engine::GameObject* icon = world().createObject("Icon", o);
    counter->iconImage = icon->addComponent<engine::Image>();
    icon->setActive(false);
    engine::GameObject* times = world().createObject("Times", o);
    counter->textObject = times->addComponent<engine::Text>();
    times->setActive(false);
  }
  int icons() const {
    int n = 0;
    // Skipping inactive children leaves out the template. Skipping those asked to go matters
    // because replaced icons may still be listed until the frame ends.
    for (const auto& c : counter->gameObject()->children())
      n += c->activeSelf() && !c->destroyRequested() && c->getComponent<engine::Image>() ? 1 : 0;
    return n;
  }
  std::vector<std::string> multipliers() const {
    std::vector<std::string> out;
    for (const auto& c : counter->gameObject()->children())
      if (c->activeSelf() && !c->destroyRequested())
        if (auto* t = c->getComponent<engine::Text>()) out.push_back(t->text);
    return out;
  }
  ParamDisplayController* counter = nullptr;
};

struct CounterCase {
  int value;
  int icons;
  // The text expected beside the icons, empty below four. Two icons count one each and the third
  // is multiplied, so the number is the value less 2: 5 gives 2 + 3, hence "x3".
  std::vector<std::string> multiplier;
};
void PrintTo(const CounterCase& c, std::ostream* os) { *os << "value " << c.value; }
class CounterValues : public Counter, public testing::WithParamInterface<CounterCase> {};

TEST_P(CounterValues, ACounterShowsUpToThreeIconsAndFromFourTheMultiplierThatAddsUp) {
  const CounterCase& c = GetParam();
  // Both values are set without a tick between them, so leftovers of the 7 (three icons and "x5")
  // would show up in the counts below.
  counter->SetValue(7);  // whatever was shown before is replaced
  counter->SetValue(c.value);
  EXPECT_EQ(icons(), c.icons);
  EXPECT_EQ(multipliers(), c.multiplier);
  // Lets the requested destructions happen before the templates are checked.
  tick();
  // The templates are kept for the next value.
  EXPECT_FALSE(counter->iconImage->gameObject()->activeSelf());
  EXPECT_FALSE(counter->iconImage->gameObject()->destroyRequested());
  EXPECT_FALSE(counter->textObject->gameObject()->destroyRequested());
}
INSTANTIATE_TEST_SUITE_P(Cases, CounterValues,
                         testing::Values(CounterCase{-2, 0, {}}, CounterCase{0, 0, {}}, CounterCase{1, 1, {}},
                                         CounterCase{3, 3, {}}, CounterCase{4, 3, {"x2"}}, CounterCase{5, 3, {"x3"}},
                                         CounterCase{1000, 3, {"x998"}}));

TEST_F(Counter, ACounterWithoutItsIconSaysSoAndShowsNothing) {
  counter->iconImage = nullptr;
  counter->SetValue(2);
  EXPECT_EQ(icons(), 0);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Counter: ParamDisplayController.iconImage is not set; 2 cannot be shown"));
}

// ---- gauges

class Gauges : public BattleDisplay {
 protected:
  ParamRootController* make(float fullBar) {
    engine::GameObject* o = world().createObject("Param");
    o->setActive(false);
    auto* p = o->addComponent<ParamRootController>();
    // Entry 0 is the life bar's full value and entry 1 the charge bar's. The object is switched on
    // only after these and the three images are in place.
    p->gaugeDispBase = {fullBar, 3, 3};
    for (int i = 0; i < 3; ++i) p->gauge.emplace_back(world().createObject("Bar", o)->addComponent<engine::Image>());
    o->setActive(true);
    return p;
  }
};

TEST_F(Gauges, ABarGlidesAFullBarInThreeSecondsAndSettlesOnItsValue) {
  ParamRootController* p = make(1000);
  p->SetLifeParam(1000);
  p->SetChargeParam(3);
  // 90 ticks are 1.5 s, half of the three-second glide, so both bars stand at half although their
  // full values are 1000 and 3.
  ticks(90);
  EXPECT_NEAR(p->gauge[0]->fillAmount, 0.5f, 0.01f);
  EXPECT_NEAR(p->gauge[1]->fillAmount, 0.5f, 0.01f);
  // 185 ticks in all, just past the 180 that a full glide needs.
  ticks(95);
  // A bar of 1000 moves 5.6 a frame: it must stop on the value, not rock round it.
  for (int i = 0; i < 10; ++i) {
    tick();
    EXPECT_EQ(p->gaugeDisp[0], 1000);
    EXPECT_EQ(p->gauge[0]->fillAmount, 1);
  }
  // The distance of 1 is shorter than one frame's move of about 5.6, so a single tick must land
  // exactly on 999 and not overshoot.
  p->SetLifeParam(999);
  tick();
  EXPECT_EQ(p->gaugeDisp[0], 999);
  p->SetChargeParam(0);
  ticks(200);
  EXPECT_EQ(p->gauge[1]->fillAmount, 0);
}

TEST_F(Gauges, AFullBarOfZeroIsRefusedWithTheObjectNamed) {
  ParamRootController* p = make(0);
  p->SetLifeParam(2);
  // Dividing by the given base of 0 could yield NaN or infinity; with 3 in its place a life of 2
  // fills two thirds.
  ticks(200);
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "Param: ParamRootController.gaugeDispBase[0] = 0 (a full bar must be above 0); 3 is used"));
  EXPECT_FALSE(std::isnan(p->gauge[0]->fillAmount));
  EXPECT_NEAR(p->gauge[0]->fillAmount, 2.0f / 3, 1e-5f);
}

// ---- beam, curtain, turn label, body picture

TEST_F(BattleDisplay, ABeamFadesInWhileGrowingForASecondThenGoes) {
  const engine::Ref<engine::GameObject> o = world().createObject("Beam");
  auto* beam = o->addComponent<BeamController>();
  beam->circleImage = o->addComponent<engine::Image>();
  beam->circleImage->color.a = 0;
  ticks(30);
  EXPECT_NEAR(beam->circleImage->color.a, 0.5f, 0.02f);
  EXPECT_NEAR(o->transform().localScale().x, 6, 0.1f);
  // 58 ticks so far, just short of the second; the next four take it to 62.
  ticks(28);
  EXPECT_FALSE(gone(o));
  ticks(4);
  EXPECT_TRUE(gone(o));
}

struct LingerCase {
  const char* name;
  float seconds;
};
void PrintTo(const LingerCase& c, std::ostream* os) { *os << c.name; }
class Lingering : public BattleDisplay, public testing::WithParamInterface<LingerCase> {
 protected:
  // The case name picks the component as well as naming the object, so a new case needs a matching
  // branch here. Without one the bare object would never go and the test would fail.
  engine::GameObject* make(const std::string& kind) {
    engine::GameObject* o = world().createObject(kind);
    // The curtain's time runs only once an animation is played, unlike the other two, which start
    // by themselves.
    if (kind == "Curtain") o->addComponent<BossFadeOutController>()->PlayAnimation("FadeOutMove");
    if (kind == "TurnLabel") o->addComponent<TurnTextController>();
    if (kind == "Body") o->addComponent<BodyImageController>();
    return o;
  }
};

TEST_P(Lingering, ItStaysItsTimeAndGoes) {
  const LingerCase& c = GetParam();
  const engine::Ref<engine::GameObject> o = make(c.name);
  // For 0.5 s this is 30 frames: still there after 27, gone after 32.
  const int frames = static_cast<int>(std::lround(c.seconds * 60));
  ticks(frames - 3);
  EXPECT_FALSE(gone(o));
  ticks(5);
  EXPECT_TRUE(gone(o));
}
INSTANTIATE_TEST_SUITE_P(Cases, Lingering,
                         testing::Values(LingerCase{"Curtain", 0.5f}, LingerCase{"TurnLabel", 0.5f},
                                         LingerCase{"Body", 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BattleDisplay, ACurtainNotYetPlayedStays) {
  engine::GameObject* o = world().createObject("Curtain");
  o->addComponent<BossFadeOutController>();
  // Four times as long as a played curtain lasts.
  ticks(120);
  EXPECT_FALSE(gone(o));
}

// ---- the shaking root and the boss's picture

TEST_F(BattleDisplay, TheRootShakesByWholeUnitsFromMinusFourToThreeAndComesHome) {
  engine::GameObject* o = world().createObject("Root");
  o->transform().setLocalPosition({10, 20, 0});
  auto* root = o->addComponent<LastBossWindowRootController>();
  root->SetShaking(0.5f);
  ticks(10);
  // Were the home taken again here, the shaken position would become the new home and the last
  // check would miss {10, 20, 0}.
  root->SetShaking(0.5f);  // a second hit while shaking keeps the same home
  bool moved = false;
  for (int i = 0; i < 25; ++i) {
    tick();
    const engine::Vector3 p = o->transform().localPosition();
    const float dx = p.x - 10, dy = p.y - 20;
    EXPECT_GE(dx, -4);
    EXPECT_LE(dx, 3);
    EXPECT_GE(dy, -4);
    EXPECT_LE(dy, 3);
    EXPECT_EQ(dx, std::round(dx));
    // A root that never moved would pass all the range checks, so at least one offset must be
    // seen.
    moved = moved || dx != 0 || dy != 0;
  }
  EXPECT_TRUE(moved);
  // 35 ticks since the second call, past its 30.
  ticks(10);
  EXPECT_FALSE(root->shaking);
  EXPECT_EQ(o->transform().localPosition(), (engine::Vector3{10, 20, 0}));
}

class BossPicture : public BattleDisplay {
 protected:
  BossPicture() {
    engine::GameObject* o = world().createObject("Boss");
    o->transform().setPosition({100, 50, 0});
    boss = o->addComponent<BossImageController>();
    boss->bossImage = o->addComponent<engine::Image>();
    // The death wipe works through fillAmount, which a filled image draws as a partial picture.
    boss->bossImage->type = engine::ImageType::Filled;
    boss->bossColor = {1, 1, 1, 1};
    boss->damageColor = {1, 0, 0, 1};
    boss->bossImage->color = boss->bossColor;
  }
  // The image's colour frame by frame: 'n' normal, 'd' damage.
  std::string colours(int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
      tick();
      out += boss->bossImage->color == boss->damageColor ? 'd' : 'n';
    }
    return out;
  }
  BossImageController* boss = nullptr;
};

TEST_F(BossPicture, DamageBlinksEveryTenthOfASecondStartingNormalAndEndsAtHome) {
  boss->SetDamage(1);
  const std::string seen = colours(26);
  // A colour is set, then held while the 0.1 s runs down (6 or 7 frames at 1/60 s).
  EXPECT_EQ(seen.substr(0, 2), "nn");
  EXPECT_NE(seen.find('d'), std::string::npos);
  const std::size_t firstDamage = seen.find('d');
  EXPECT_GE(firstDamage, 6u);
  EXPECT_LE(firstDamage, 8u);
  EXPECT_NE(seen.find('n', firstDamage), std::string::npos);
  // 66 ticks in all, past the 60 of the one-second blow.
  ticks(40);
  EXPECT_FALSE(boss->damage);
  EXPECT_EQ(boss->bossImage->color, boss->bossColor);
  EXPECT_EQ(boss->transform().position(), (engine::Vector3{100, 50, 0}));
}

TEST_F(BossPicture, ALaterBlowIsNotCutShortByTheEarlierOnesEnd) {
  boss->SetDamage(0.5f);
  ticks(20);
  boss->SetDamage(1);
  // The first blow would end at tick 30 and the second ends at tick 80. This stops at 50, between
  // the two, and the next 40 reach 90.
  ticks(30);  // past the first blow's end
  EXPECT_TRUE(boss->damage);
  ticks(40);
  EXPECT_FALSE(boss->damage);
}

TEST_F(BossPicture, DeathBlinksOnlyItsTimeWhileTheWipeRunsToNothing) {
  boss->SetDeath(1);
  ticks(70);
  EXPECT_FALSE(boss->damage);
  EXPECT_TRUE(boss->dead);
  // The wipe takes 0.3 of the picture a second: after 70 ticks 0.35 is gone and 0.65 is left.
  EXPECT_NEAR(boss->bossImage->fillAmount, 1 - 0.3f * 70 / 60, 0.01f);
  EXPECT_EQ(boss->bossImage->color, boss->bossColor);
  ticks(140);  // 3.5 s in all
  // The wipe needs about 3.33 s, or 200 ticks; at 210 the amount must rest at exactly 0 and not
  // run below it.
  EXPECT_EQ(boss->bossImage->fillAmount, 0);
}

// ---- the wave

TEST_F(BattleDisplay, TheWaveShowsLastFramesOffsetsAndAdvancesByAFrame) {
  // The strips are made before the component is added, and child order gives each its index k. The
  // odd x of 5 and z of 7 show that the first frame really writes both to 0.
  engine::GameObject* o = world().createObject("Wave");
  for (int k = 0; k < RasterScroll::kStrips; ++k)
    world().createObject("Strip", o)->transform().setLocalPosition({5, static_cast<float>(k), 7});
  auto* wave = o->addComponent<RasterScroll>();
  tick();
  for (int k : {0, 10, 511}) {
    EXPECT_EQ(o->child(k)->transform().localPosition(), (engine::Vector3{0, static_cast<float>(k), 0}));
  }
  // The first tick showed zeros and worked out phase 0, the second shows that and works out 0.01,
  // and the third shows 0.01. Strip 10 then stands at 32 * sin(1.01), about 27.1.
  tick();
  tick();
  // Shown now: the offsets worked out on the frame before, at phase 0.01.
  for (int k : {0, 10, 511}) {
    const engine::Vector3 p = o->child(k)->transform().localPosition();
    EXPECT_NEAR(p.x, 32 * std::sin(0.1f * k + 0.01f), 1e-3f) << k;
    EXPECT_EQ(p.y, k);
  }
  // Despite its name this field holds the phase, which grows by 0.01 a frame: 0.03 after three
  // ticks.
  EXPECT_NEAR(wave->speed, 0.03f, 1e-6f);
}

TEST_F(BattleDisplay, AWaveWithTooFewStripsSaysSoOnceAndMovesThose) {
  engine::GameObject* o = world().createObject("Wave");
  for (int k = 0; k < 3; ++k) world().createObject("Strip", o);
  o->addComponent<RasterScroll>();
  ticks(3);
  // Three frames have run, so a count of one shows that the message is not repeated each frame.
  EXPECT_EQ(log().count("Wave: RasterScroll needs 512 strips; it has 3 and moves those"), 1u);
  // Strip 2 follows the same formula as in a full wave, about 6.7 after three ticks.
  EXPECT_NEAR(o->child(2)->transform().localPosition().x, 32 * std::sin(0.2f + 0.01f), 1e-3f);
}

}  // namespace
