/*
 * Builds a pad, two action buttons, two menu buttons and an input manager by hand, then feeds them
 * input one frame at a time. SetUp registers the store and the input, creates the managers, wires
 * the controls and runs one frame, so a test begins with the manager's first frame behind it. The
 * mouse and touch helpers go through frame(), which delivers events and then steps the world, so
 * results can be checked as soon as a helper returns. Layout constants are world positions but
 * input events take screen positions, and screen() converts the first into the second.
 */
#pragma once
// A game canvas with the input manager and all its on-screen controls, the managers it asks, and
// input fed frame by frame. The camera is at the origin and the screen is the canvas's 667×375, so
// world (x, y) is screen (x + 333.5, y + 187.5).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "input/on_screen_buttons.hpp"
#include "input/virtual_pad.hpp"
#include "message/message_window_manager.hpp"
#include "ui_fixture.hpp"

namespace input_test {

using engine::Vector2;
using engine::TouchPhase;

inline constexpr Vector2 kPadAt{-230, -80};     // screen (103.5, 107.5)
inline constexpr Vector2 kSelectAt{150, -100};  // screen (483.5, 87.5)
inline constexpr Vector2 kAttackAt{260, 40};    // screen (593.5, 227.5)

inline Vector2 screen(Vector2 world) { return {world.x + 333.5f, world.y + 187.5f}; }

class Controls : public render_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    assetDir.write("MasterData/Localization.csv", "key,jp,en,es\nbutton49,ダッシュ,Dash,Correr\n"
                                                  "button51,みず,Water,Agua\n");
    // The store must be registered before the game manager is created, since that is when the game
    // manager reads its saved settings.
    store_ = std::make_unique<engine::PreferenceStore>(assetDir.path() / "data");
    world().setService<engine::PreferenceStore>(store_.get());
    world().setService<engine::Input>(&input_);
    Game::GameManager::GetInstance();
    Audio::AudioManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;  // no title screen in these tests

    auto* padRt = element("ArrowKeyRoot", {200, 200}, kPadAt);
    pad_ = padRt->gameObject()->addComponent<InputMng::ArrowKeyRootController>();
    const char* arrowNames[4] = {"L", "R", "U", "D"};
    for (int i = 0; i < 4; ++i) {
      // The arrows are children of the pad, so hiding the pad hides them too. All four sit at the
      // same offset, which does no harm because steering is measured from the pad's centre.
      auto* img = image(std::string("Arrow") + arrowNames[i], {20, 20}, {}, engine::Color::white(), padRt->gameObject());
      arrows_[i] = img->gameObject()->addComponent<InputMng::ArrowKeyController>();
      arrows_[i]->arrowKeyImage = img;
      arrows_[i]->arrowOn = solid(2, 2, render_test::kRed);
      arrows_[i]->arrowOff = solid(2, 2, render_test::kBlue);
    }
    pad_->arrowKeyL = arrows_[0];
    pad_->arrowKeyR = arrows_[1];
    pad_->arrowKeyU = arrows_[2];
    pad_->arrowKeyD = arrows_[3];

    auto* selImg = image("SelectButton", {80, 80}, kSelectAt, engine::Color::white());
    select_ = selImg->gameObject()->addComponent<InputMng::SelectButtonController>();
    select_->buttonImage = selImg;
    select_->buttonOn = on_;
    select_->buttonOff = off_;
    // The placeholder gives the manager's first frame something to replace, so a test can tell
    // that the label was really reset.
    select_->buttonText = label("SelectLabel", "?", {80, 20}, {kSelectAt.x, kSelectAt.y - 50});

    auto* atkImg = image("AttackButton", {80, 80}, kAttackAt, engine::Color::white());
    attack_ = atkImg->gameObject()->addComponent<InputMng::AttackButtonController>();
    attack_->buttonImage = atkImg;
    attack_->buttonOn = on_;
    attack_->buttonOff = off_;
    attack_->buttonText = label("AttackLabel", "?", {80, 20}, {kAttackAt.x, kAttackAt.y - 50});
    attack_->maskImage = image("Veil", {80, 80}, kAttackAt, {1, 1, 1, 0});

    option_ = image("OptionButton", {40, 40}, {-300, 160}, engine::Color::white())
                  ->gameObject()->addComponent<engine::Button>();
    log_ = image("LogButton", {40, 40}, {-250, 160}, engine::Color::white())
               ->gameObject()->addComponent<engine::Button>();

    engine::GameObject* o = world().createObject("InputManager");
    manager_ = o->addComponent<InputMng::InputManager>();
    // All references are set before the first frame runs, so the manager never steps half wired.
    manager_->managerCanvas = canvasObject()->getComponent<engine::Canvas>();
    manager_->arrowKeyRoot = pad_;
    manager_->selectButton = select_;
    manager_->attackButton = attack_;
    manager_->optionButton = option_;
    manager_->logButton = log_;
    frame();
  }
  // The world holds a plain pointer to the store, so the world is torn down first and the store is
  // freed after it.
  void TearDown() override {
    UiFixture::TearDown();
    store_.reset();
  }

  // One frame with the events the feeder gives.
  void frame(const std::function<void(engine::Input&)>& feed = {}) {
    // Events belong between beginFrame and endEvents, and the step comes last so that the controls
    // see them in this same frame.
    input_.beginFrame();
    if (feed) feed(input_);
    input_.endEvents();
    step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void mouse(Vector2 at, bool down) {
    frame([&](engine::Input& in) {
      in.setMousePosition(at);
      in.setMouseButton(0, down);
    });
  }
  // Sends one event and spends one frame. Two fingers that must land together need a single
  // frame() call with both touches.
  void finger(int id, TouchPhase phase, Vector2 at) {
    frame([&](engine::Input& in) { in.touch(id, phase, at); });
  }
  // The pad root shown by a tap, as the first touch of a session does.
  void showPad() {
    // The tap is on the left half but above the pad, whose top edge is at y 207.5, so it shows the
    // pad without starting to steer.
    finger(0, TouchPhase::Began, {20, 350});
    finger(0, TouchPhase::Ended, {20, 350});
    frame();
  }

  InputMng::InputManager& manager() { return *manager_; }
  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
  Dialog::DialogManager& dialog() { return *Dialog::DialogManager::GetInstance(); }
  // Counts since the log was last cleared, so tests clear it before they count.
  std::size_t sounds() { return log().count("SePlay:1 0"); }

  engine::Input input_;
  std::unique_ptr<engine::PreferenceStore> store_;
  // Two separate sprites, so a test can tell pressed from released by comparing pointers.
  engine::Sprite* on_ = solid(2, 2, render_test::kGreen);
  engine::Sprite* off_ = solid(2, 2, render_test::kWhite);
  // The world's objects own these components; the pointers are good until TearDown.
  InputMng::InputManager* manager_ = nullptr;
  InputMng::ArrowKeyRootController* pad_ = nullptr;
  InputMng::ArrowKeyController* arrows_[4] = {};
  InputMng::SelectButtonController* select_ = nullptr;
  InputMng::AttackButtonController* attack_ = nullptr;
  engine::Button* option_ = nullptr;
  engine::Button* log_ = nullptr;
};

}  // namespace input_test
