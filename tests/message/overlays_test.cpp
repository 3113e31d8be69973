// The screen overlays on their shipped templates, opened through the manager and stepped at
// 1/60 s: the fader's phases (plain and joining), the fade-out curtain, the focus lines and the
// count timer's run-out and its one report.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "dialog/joined_name_dialog.hpp"
#include "engine/render/ui/image.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "message/overlays.hpp"
#include "world_fixture.hpp"

using Message::BlackFaderController;
using Message::CountTimerDisplayController;
using Message::FadeOutWindowController;
using Message::MessageWindowManager;
using Message::ShuchusenController;

namespace {

// Another window that reports 2 from its update in a given frame, after the timer's update.
class LateReporter : public engine::Component {
 public:
  int at = 0;
  int frames = 0;
  void update() override {
    if (++frames == at) MessageWindowManager::GetInstance()->SetReturnValue(2);
  }
};

class Overlays : public testing_support::WorldFixture {
 protected:
  Overlays() : WorldFixture(PAWPARADE_ASSET_DIR) {
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    manager = MessageWindowManager::GetInstance();
    manager->blackFader = world().loadTemplate("Templates/Windows/BlackFader");
    manager->fadeOutWindow = world().loadTemplate("Templates/Windows/FadeOutWindow");
    manager->shuchusenDisplay = world().loadTemplate("Templates/Windows/Shuchusen");
    manager->countTimerDisplay = world().loadTemplate("Templates/Windows/CountTimer");
    step();  // a first frame, so the time step is 1/60 from here on
  }

  template <class T>
  T* live() {
    for (T* c : world().findObjectsOfType<T>())
      if (!c->gameObject()->destroyRequested()) return c;
    return nullptr;
  }
  template <class T>
  std::size_t liveCount() {
    std::size_t n = 0;
    for (T* c : world().findObjectsOfType<T>()) n += c->gameObject()->destroyRequested() ? 0 : 1;
    return n;
  }
  // The digit sprites the timer shows, e.g. {"medium_1", "medium_2", "dot", "small_0"}.
  std::vector<std::string> digits() {
    std::vector<std::string> shown;
    auto* timer = live<CountTimerDisplayController>();
    if (!timer || !timer->timeNumber) return shown;
    engine::GameObject* host = timer->timeNumber->gameObject();
    for (std::size_t i = 0; i < host->childCount(); ++i) {
      engine::GameObject* d = host->child(i);
      if (d->destroyRequested()) continue;
      auto* image = d->getComponent<engine::Image>();
      std::string path = image && image->sprite ? image->sprite->path() : "";
      shown.push_back(path.substr(path.find('#') + 1));
    }
    return shown;
  }

  // Errors whose text has `part` in it.
  std::size_t errors(std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  Audio::AudioManager* audio = nullptr;
  MessageWindowManager* manager = nullptr;
};

TEST_F(Overlays, TheFaderRunsItsPhasesAndAJoiningOneStaysHalfDarkThenGoesAtOnce) {
  // A joining fader shows the animal's name plate for its own time.
  Dialog::DialogManager::GetInstance()->joinedName = world().loadTemplate("Templates/Dialogs/JoinedName");
  Game::GameManager::GetInstance();  // the plate reads the language
  log().clear();                     // and a test world has no preference store to say so
  auto plate = [&]() -> std::string {
    for (auto* p : world().findObjectsOfType<Dialog::JoinedNameDialog>())
      if (!p->gameObject()->destroyRequested()) return p->JoinedText->text;
    return "";
  };
  struct Check {
    int frame;
    float alpha;  // < 0: the fader is gone
    bool effect = false;
    std::string plate = "";  // the name plate's text; empty: none
  };
  struct Case {
    float wait;
    int joinedID;
    std::vector<Check> checks;
  } cases[] = {
      // Black over 1 s, held 2 s, clear over 1 s, then gone.
      {3, 0, {{30, 0.5f}, {62, 1}, {120, 1}, {178, 1}, {211, 0.5f}, {236, 0.1f}, {246, -1}}},
      // Less than the fade-in: no hold at all.
      {0.5f, 0, {{30, 0.5f}, {62, 1}, {92, 0.5f}, {126, -1}}},
      // Joining: half dark, the effect on, gone after 3 s without fading.
      {3, 12, {{20, 0.333f, true, "Stella joined the parade!"}, {30, 0.5f, true, "Stella joined the parade!"},
               {120, 0.5f, true, "Stella joined the parade!"}, {177, 0.5f, true, "Stella joined the parade!"},
               {179, 0.5f, true, "Stella joined the parade!"}, {180, 0.5f, true}, {184, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " joined " << c.joinedID);
    manager->OpenFaderDisplay(c.wait, c.joinedID);
    auto* fader = live<BlackFaderController>();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->joined, c.joinedID > 0);
    int at = 0;
    for (const Check& k : c.checks) {
      step(k.frame - at);
      at = k.frame;
      fader = live<BlackFaderController>();
      EXPECT_EQ(plate(), k.plate) << "frame " << k.frame;
      if (k.alpha < 0) {
        EXPECT_EQ(fader, nullptr) << "frame " << k.frame;
        continue;
      }
      ASSERT_NE(fader, nullptr) << "frame " << k.frame;
      EXPECT_NEAR(fader->fadeImage->color.a, k.alpha, 0.04f) << "frame " << k.frame;
      EXPECT_EQ(fader->JoinedEffect->activeSelf(), k.effect) << "frame " << k.frame;
    }
  }
  EXPECT_EQ(errors(""), 0u);
}

TEST_F(Overlays, TheCurtainCoversInASecondClearsInHalfAndTheFocusLinesGoAfterTwo) {
  manager->SetFadeOutWindow();
  manager->OpenShuchusenDisplay();
  int peakAt = -1, curtainGoneAt = -1, linesGoneAt = -1;
  float last = 0;
  for (int f = 1; f <= 200; ++f) {
    step();
    if (auto* curtain = live<FadeOutWindowController>()) {
      float a = curtain->backGround->color.a;
      if (peakAt < 0 && a < last) peakAt = f - 1;
      last = a;
    } else if (curtainGoneAt < 0) {
      curtainGoneAt = f;
    }
    if (!live<ShuchusenController>() && linesGoneAt < 0) linesGoneAt = f;
  }
  EXPECT_NEAR(peakAt, 60, 2);
  EXPECT_NEAR(curtainGoneAt, 90, 3);
  EXPECT_NEAR(linesGoneAt, 120, 2);
}

TEST_F(Overlays, TheCountTimerCountsDownAndReportsOnceOnlyWhenNothingElseHas) {
  struct Case {
    const char* what;
    int reportAt;  // frame before which another window reports 2; 0: none
    int expected;  // the report left in the mailbox
    bool runsOut;  // the music fades and the curtain opens
    bool taken = false;  // a step takes the other report within the frame it came
  } cases[] = {
      {"nothing else reports", 0, 1, true},
      {"another window reports first", 30, 2, false},
      {"another window reports while the curtain runs", 150, 2, true},
      {"another report is taken at once", 30, 0, false, true},
      {"another report is taken at once while the curtain runs", 150, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->SetReturnValue(0);
    audio->bgmStop = false;
    manager->OpenCountTimerDisplay(2);
    EXPECT_THAT(digits(), testing::ElementsAre("medium_0", "medium_2", "dot", "small_0"));
    std::size_t mostCurtains = 0;
    int reportedAt = -1, goneAt = -1;
    bool musicFading = false;
    for (int f = 1; f <= 260; ++f) {
      if (f == c.reportAt) {
        manager->SetReturnValue(2);
        if (c.taken) manager->SetReturnValue(0);
      }
      step();
      musicFading = musicFading || audio->bgmStop;
      if (f == 60 && live<CountTimerDisplayController>()) {
        EXPECT_THAT(digits(), testing::ElementsAre("medium_0", "medium_1", "dot", "small_0"));
      }
      mostCurtains = std::max(mostCurtains, liveCount<FadeOutWindowController>());
      if (reportedAt < 0 && manager->returnValue > 0) reportedAt = f;
      if (goneAt < 0 && !live<CountTimerDisplayController>()) goneAt = f;
      if (f == 125 && c.runsOut && live<CountTimerDisplayController>()) {
        EXPECT_THAT(digits(), testing::ElementsAre("medium_0", "medium_0", "dot", "small_0"));
      }
    }
    EXPECT_EQ(manager->returnValue, c.expected);
    EXPECT_EQ(mostCurtains, c.runsOut ? 1u : 0u);
    EXPECT_EQ(musicFading, c.runsOut);
    if (c.reportAt > 0) {
      EXPECT_EQ(goneAt, c.reportAt);  // removed in the first update that sees the report
    } else {
      EXPECT_NEAR(reportedAt, 180, 2);  // 2 s to run out, 1 s more for the curtain
      EXPECT_EQ(goneAt, reportedAt);
    }
    // Gone for good: once the step clears the mailbox nothing reports again.
    manager->SetReturnValue(0);
    step(120);
    EXPECT_EQ(manager->returnValue, 0);
  }
}

TEST_F(Overlays, AFaderOrTimerTemplateWithoutItsComponentOpensNothing) {
  auto wrong = world().loadTemplate("Templates/Windows/Shuchusen");
  manager->blackFader = wrong;
  manager->countTimerDisplay = wrong;
  manager->OpenFaderDisplay(3, 0);
  manager->OpenCountTimerDisplay(90);
  EXPECT_EQ(errors("MessageWindowManager.blackFader has no Message.BlackFaderController"), 1u);
  EXPECT_EQ(errors("MessageWindowManager.countTimerDisplay has no Message.CountTimerDisplayController"), 1u);
  step();
  EXPECT_EQ(liveCount<ShuchusenController>(), 0u);
}

// A report made after the timer's update, in any frame up to its own, is left as it is.
TEST_F(Overlays, TheTimerNeverOverwritesAReportMadeLateInAFrame) {
  for (int at = 176; at <= 184; ++at) {
    SCOPED_TRACE(at);
    manager->SetReturnValue(0);
    manager->OpenCountTimerDisplay(2);
    world().createObject("Reporter")->addComponent<LateReporter>()->at = at;
    step(240);
    EXPECT_EQ(manager->returnValue, 2);
    EXPECT_EQ(liveCount<CountTimerDisplayController>(), 0u);
  }
}

}  // namespace
