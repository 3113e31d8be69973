// The game-over screen, the picture windows and the password hint on their shipped templates,
// opened through the manager and stepped at 1/60 s with a real select key: each reports 1 once,
// and goes either on select or when message mode ends.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/image.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "message/overlays.hpp"
#include "message/report_windows.hpp"
#include "world_fixture.hpp"

using Message::GameOverDisplayController;
using Message::MessageWindowManager;
using Message::PasswordHintWindowController;
using Message::SpecialWindowController;

namespace {

class ReportWindows : public testing_support::WorldFixture {
 protected:
  ReportWindows() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    manager = MessageWindowManager::GetInstance();
    manager->gameOver = world().loadTemplate("Templates/Windows/GameOver");
    manager->specialWindow = {world().loadTemplate("Templates/Windows/WorldMap"),
                              world().loadTemplate("Templates/Windows/HandStamp"),
                              world().loadTemplate("Templates/Windows/Ring")};
    manager->passwordHintWindow = world().loadTemplate("Templates/Windows/PasswordHint");
    manager->OpenMessage();
    tick();
    // The game state's start-up line (no preference store here) is not the windows' business.
    Game::GameManager::GetInstance();
    log().clear();
  }

  void tick(bool select = false) {
    input_.beginFrame();
    input_.setKey(engine::Key::Z, select);
    input_.endEvents();
    step();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  // A select press and its release.
  void select() {
    tick(true);
    tick();
  }

  template <class T>
  std::size_t live() {
    std::size_t n = 0;
    for (T* c : world().findObjectsOfType<T>()) n += c->gameObject()->destroyRequested() ? 0 : 1;
    return n;
  }
  std::size_t errors(std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  engine::Input input_;
  Audio::AudioManager* audio = nullptr;
  MessageWindowManager* manager = nullptr;
};

TEST_F(ReportWindows, GameOverReportsOnceAndStaysUntilMessageModeEndsThenFadesTheMusic) {
  manager->SetGameOver();
  ticks(10);
  EXPECT_EQ(manager->returnValue, 0);  // nothing without a select
  select();
  EXPECT_EQ(manager->returnValue, 1);
  // The step takes the report; later selects do not report again and the screen stays.
  manager->SetReturnValue(0);
  select();
  ticks(60);
  EXPECT_EQ(manager->returnValue, 0);
  EXPECT_EQ(live<GameOverDisplayController>(), 1u);
  EXPECT_FALSE(audio->bgmStop);

  manager->CloseMessage();
  tick();
  EXPECT_EQ(live<GameOverDisplayController>(), 0u);
  EXPECT_TRUE(audio->bgmStop);
  EXPECT_EQ(log().count("GameOver Destroy"), 1u);
  // The test world has no music source: the opener's "GameOver" music only shows as that error.
  EXPECT_EQ(errors(""), errors("AudioManager has no music source"));
}

TEST_F(ReportWindows, APictureWindowReportsOnSelectAndGoesOrWithMessageWaitStaysUntilTheSceneEnds) {
  struct Case {
    int index;
    const char* name;
    bool messageWait;
  } cases[] = {{0, "WorldMap", false}, {1, "HandStamp", false}, {2, "Ring", false}, {0, "WorldMap", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.messageWait ? " waiting" : ""));
    manager->OpenMessage();
    manager->SetReturnValue(0);
    std::string destroyed = std::string(c.name) + " Destroy";
    std::size_t before = log().count(destroyed);
    manager->SetSpecialWindow(c.index);
    ASSERT_EQ(live<SpecialWindowController>(), 1u);
    auto* window = world().findObjectOfType<SpecialWindowController>();
    EXPECT_EQ(window->gameObject()->name(), c.name);
    window->messageWait = c.messageWait;
    ticks(20);
    EXPECT_EQ(manager->returnValue, 0);
    select();
    EXPECT_EQ(manager->returnValue, 1);
    EXPECT_EQ(live<SpecialWindowController>(), c.messageWait ? 1u : 0u);
    if (c.messageWait) {
      manager->SetReturnValue(0);
      select();
      EXPECT_EQ(manager->returnValue, 0);  // one report only
      manager->CloseMessage();
      tick();
      EXPECT_EQ(live<SpecialWindowController>(), 0u);
    }
    EXPECT_EQ(log().count(destroyed), before + 1);
  }
  EXPECT_EQ(errors(""), 0u);
}

TEST_F(ReportWindows, AHintWindowShowsTheHintAskedForReportsOnceAndGoes) {
  struct Case {
    int id;
    int shown;  // -1: none, and the index is logged
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {99, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    manager->SetReturnValue(0);
    std::size_t outOfRange = errors("Out of range " + std::to_string(c.id));
    manager->SetPasswordHintWindow(c.id);
    auto* hint = world().findObjectOfType<PasswordHintWindowController>();
    ASSERT_NE(hint, nullptr);
    ASSERT_GE(hint->image.size(), 3u);  // the star, the moon and the three first; regions add their own
    for (int i = 0; i < static_cast<int>(hint->image.size()); ++i)
      EXPECT_EQ(hint->image[static_cast<std::size_t>(i)]->enabled(), i == c.shown) << "image " << i;
    EXPECT_EQ(errors("Out of range " + std::to_string(c.id)), outOfRange + (c.shown < 0 ? 1 : 0));
    // It does not wait for message mode: a hint outside a scene still answers.
    manager->CloseMessage();
    ticks(30);
    EXPECT_EQ(live<PasswordHintWindowController>(), 1u);
    select();
    EXPECT_EQ(manager->returnValue, 1);
    EXPECT_EQ(live<PasswordHintWindowController>(), 0u);
    manager->OpenMessage();
  }
  EXPECT_EQ(log().count("PasswordHint Destroy"), 5u);
}

TEST_F(ReportWindows, TheGameOverAndHintOpenersRefuseATemplateWithoutTheirComponent) {
  auto wrong = world().loadTemplate("Templates/Windows/Shuchusen");
  manager->gameOver = wrong;
  manager->passwordHintWindow = wrong;
  manager->SetGameOver();
  manager->SetPasswordHintWindow(0);
  EXPECT_EQ(errors("MessageWindowManager.gameOver has no Message.GameOverDisplayController"), 1u);
  EXPECT_EQ(errors("MessageWindowManager.passwordHintWindow has no Message.PasswordHintWindowController"), 1u);
  tick();
  EXPECT_EQ(live<Message::ShuchusenController>(), 0u);
}

}  // namespace
