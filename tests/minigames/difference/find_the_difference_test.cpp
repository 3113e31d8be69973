// Find the difference on the shipped window, opened through the message manager and stepped at
// 1/60 s with real keys: the frame stepping along a spot's areas (one step per push, none past
// the ends and no sound there), right answers through every spot (2), a wrong one at any spot
// (1), the second's mark that lets no later answer in, a one-spot window, and broken setups that
// still end the game instead of leaving the scene waiting.

#include <gtest/gtest.h>

#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/difference/find_the_difference.hpp"
#include "world_fixture.hpp"

using Message::MessageWindowManager;
using MiniGame::FindTheDifferenceSpot;
using MiniGame::FindTheDifferenceWindowController;

namespace {

struct Keys {
  bool left = false, right = false, select = false;
};
const Keys kLeft{.left = true}, kRight{.right = true}, kSelect{.select = true};

class Difference : public testing_support::WorldFixture {
 protected:
  Difference() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    audio = Audio::AudioManager::GetInstance();
    audio->seSource = world().createObject("Se")->addComponent<engine::AudioSource>();
    audio->choiceSe = world().assets().load<engine::AudioClip>("Sounds/Se/Choice");
    audio->pingpongSe = world().assets().load<engine::AudioClip>("Sounds/Se/Pingpong");
    audio->booSe = world().assets().load<engine::AudioClip>("Sounds/Se/Boo");
    manager = MessageWindowManager::GetInstance();
    manager->findTheDifferenceWindow = world().loadTemplate("Templates/Windows/FindTheDifference");
    tick();
    log().clear();
  }

  void tick(Keys k = {}) {
    input_.beginFrame();
    input_.setKey(engine::Key::LeftArrow, k.left);
    input_.setKey(engine::Key::RightArrow, k.right);
    input_.setKey(engine::Key::Z, k.select);
    input_.endEvents();
    step();
  }
  void ticks(int n, Keys k = {}) {
    for (int i = 0; i < n; ++i) tick(k);
  }
  // One push of a key: down for a frame, then let go.
  void push(Keys k) {
    tick(k);
    tick();
  }

  FindTheDifferenceWindowController* open() {
    EXPECT_TRUE(manager->SetFindTheDifference());
    tick();
    return window();
  }
  FindTheDifferenceWindowController* window() {
    for (auto* w : world().findObjectsOfType<FindTheDifferenceWindowController>())
      if (!w->gameObject()->destroyRequested()) return w;
    return nullptr;
  }
  FindTheDifferenceSpot* shown() {
    FindTheDifferenceSpot* found = nullptr;
    for (auto* s : world().findObjectsOfType<FindTheDifferenceSpot>()) {
      EXPECT_EQ(found, nullptr) << "two spots on show at once";
      found = s;
    }
    return found;
  }
  // The sound played since the last call: "" for none.
  std::string sound() {
    engine::AudioClip* c = audio->seSource->clip.get();
    audio->seSource->clip = nullptr;
    if (!c) return "";
    if (c == audio->choiceSe.get()) return "Choice";
    if (c == audio->pingpongSe.get()) return "Pingpong";
    if (c == audio->booSe.get()) return "Boo";
    return "other";
  }
  // Steps the frame to `id` with the arrows and answers with select.
  void answerWithKeys(int id) {
    while (shown()->choiceId < id) push(kRight);
    while (shown()->choiceId > id) push(kLeft);
    tick(kSelect);
  }

  std::size_t logged(const std::string& part) {
    std::size_t n = 0;
    for (const auto& e : log().entries()) n += e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

  engine::Input input_;
  Audio::AudioManager* audio = nullptr;
  MessageWindowManager* manager = nullptr;
};

// ---- the frame

TEST_F(Difference, TheStickStepsOnceAPushAndStopsSilentlyAtTheEnds) {
  open();
  FindTheDifferenceSpot* s = shown();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->buttonCount(), 3);
  sound();
  struct Move {
    Keys key;
    int frames;
    int choice;
    const char* sound;
  };
  const Move moves[] = {
      {kLeft, 1, 0, ""},          // against the left end
      {kRight, 20, 1, "Choice"},  // held: one step only
      {kRight, 1, 2, "Choice"},
      {kRight, 1, 2, ""},         // against the right end
      {kLeft, 1, 1, "Choice"},
  };
  for (const Move& m : moves) {
    ticks(m.frames, m.key);
    tick();  // back to the middle
    EXPECT_EQ(s->choiceId, m.choice);
    EXPECT_EQ(sound(), m.sound);
  }
  ticks(60);  // the frame glides onto its area
  const engine::Vector3 frame = s->selection->transform().position();
  const engine::Vector3 area = s->button[1]->transform().position();
  EXPECT_NEAR(frame.x, area.x, 0.5f);
  EXPECT_NEAR(frame.y, area.y, 0.5f);
  EXPECT_EQ(manager->returnValue, 0);
}

// ---- outcomes

TEST_F(Difference, RightAnswersThroughEverySpotReportTwo) {
  FindTheDifferenceWindowController* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->spot.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    FindTheDifferenceSpot* s = shown();
    ASSERT_EQ(s, w->spot[static_cast<std::size_t>(k)].get());
    sound();
    answerWithKeys(s->answer);
    EXPECT_EQ(sound(), "Pingpong");
    ASSERT_TRUE(s->seigo->gameObject()->activeInHierarchy());
    EXPECT_EQ(s->seigo->sprite.get(), s->seigoSprite[0].get());
    const engine::Vector3 mark = s->seigo->transform().position();
    const engine::Vector3 area = s->button[static_cast<std::size_t>(s->answer)]->transform().position();
    EXPECT_FLOAT_EQ(mark.x, area.x);
    EXPECT_FLOAT_EQ(mark.y, area.y);
    ticks(58);
    EXPECT_EQ(shown(), s) << "the mark shows for a second";
    ticks(3);
    EXPECT_EQ(manager->returnValue, k < 2 ? 0 : FindTheDifferenceWindowController::kCleared);
  }
  tick();
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(manager->returnValue, 2);
}

TEST_F(Difference, AWrongAnswerAtAnySpotReportsOne) {
  for (int failAt : {0, 1, 2}) {
    SCOPED_TRACE(failAt);
    FindTheDifferenceWindowController* w = open();
    ASSERT_NE(w, nullptr);
    for (int k = 0; k < failAt; ++k) {
      answerWithKeys(shown()->answer);
      ticks(62);
    }
    FindTheDifferenceSpot* s = shown();
    ASSERT_EQ(w->spotId, failAt);
    sound();
    answerWithKeys(s->answer == 0 ? 1 : 0);
    EXPECT_EQ(sound(), "Boo");
    EXPECT_EQ(s->seigo->sprite.get(), s->seigoSprite[1].get());
    ticks(62);
    EXPECT_EQ(manager->returnValue, FindTheDifferenceWindowController::kFailed);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(world().findObjectsOfType<FindTheDifferenceSpot>().empty());
    manager->SetReturnValue(0);
  }
}

TEST_F(Difference, OnlyTheFirstAnswerCountsWhileTheMarkShows) {
  open();
  FindTheDifferenceSpot* s = shown();
  const int wrong = s->answer == 0 ? 1 : 0;
  s->button[static_cast<std::size_t>(s->answer)]->click();  // a tap on the right area
  sound();
  ticks(10);
  s->button[static_cast<std::size_t>(wrong)]->click();  // a second tap
  push(kSelect);
  push(kLeft);
  EXPECT_EQ(sound(), "");
  EXPECT_EQ(s->choiceId, s->answer);
  EXPECT_EQ(s->seigo->sprite.get(), s->seigoSprite[0].get());
  ticks(60);
  EXPECT_NE(shown(), s);
  EXPECT_EQ(window()->spotId, 1);
  EXPECT_EQ(manager->returnValue, 0);
}

TEST_F(Difference, AWindowWithOneSpotIsWonByOneRightAnswer) {
  engine::GameObject* o = world().instantiateInactive(*manager->findTheDifferenceWindow, nullptr);
  auto* w = o->getComponent<FindTheDifferenceWindowController>();
  w->spot.resize(1);
  o->setActive(true);
  tick();
  answerWithKeys(shown()->answer);
  ticks(62);
  EXPECT_EQ(manager->returnValue, 2);
  EXPECT_EQ(window(), nullptr);
}

// ---- broken setups end the game rather than hang it

TEST_F(Difference, AMissingSpotOrTemplateEndsTheGameAsLost) {
  engine::GameObject* o = world().instantiateInactive(*manager->findTheDifferenceWindow, nullptr);
  o->getComponent<FindTheDifferenceWindowController>()->spot[1] = {};
  o->setActive(true);
  tick();
  answerWithKeys(shown()->answer);
  ticks(62);
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(logged("FindTheDifferenceWindowController.spot[1] is not set"), 1u);

  manager->SetReturnValue(0);
  manager->findTheDifferenceWindow = {};
  EXPECT_FALSE(manager->SetFindTheDifference());
  EXPECT_EQ(manager->returnValue, 1);
  EXPECT_EQ(manager->getItemValue, 0);
}

TEST_F(Difference, AnAnswerOutsideTheButtonsIsReported) {
  engine::GameObject* o = world().instantiateInactive(*manager->findTheDifferenceWindow, nullptr);
  o->getComponent<FindTheDifferenceWindowController>()->spot[0]->answer = 5;
  o->setActive(true);
  tick();
  EXPECT_EQ(logged("FindTheDifferenceSpot.answer 5 is not one of its 3 buttons"), 1u);
  tick(kSelect);  // every answer is wrong, but the game still ends
  ticks(62);
  EXPECT_EQ(manager->returnValue, 1);
}

}  // namespace
