/*
 * Runs four timed screen overlays, each of which destroys its own game object when it is done. The
 * black fader and the count-down advance by the frame's time step in update, while the curtain and
 * the focus lines are routines started as their object comes up. At zero the count-down opens the
 * curtain through MessageWindowManager, waits a second and reports 1; until then it watches the
 * manager's reports so that it can stand down early.
 */
#include "message/overlays.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "message/message_window_manager.hpp"

namespace Message {

// Call it before update starts counting fadeinTime down, because the hold is what that leaves
// over: 3 seconds asked with a fade-in of 1 gives a hold of 2, and the name plate gets the full 3.
void BlackFaderController::SetTimeValue(float waitTimeValue, int joinedID) {
  waitTime = waitTimeValue - fadeinTime;
  if (joinedID > 0) {
    joined = true;
    if (auto* dialog = Dialog::DialogManager::GetInstance()) dialog->joinedNameSet(joinedID, waitTime + fadeinTime);
  }
  if (JoinedEffect) JoinedEffect->setActive(joinedID > 0);
}

// One phase runs per frame, and alpha moves by 1 a second. A joining fader stops at 0.5 and never
// enters the fade-out branch, so it is destroyed as soon as the hold has run out.
void BlackFaderController::update() {
  const float dt = world().time().deltaTime;
  float a = fadeImage ? fadeImage->color.a : 0;
  if (fadeinTime > 0) {
    fadeinTime -= dt;
    a = std::min(a + dt, joined ? 0.5f : 1.0f);
  } else if (waitTime > 0) {
    waitTime -= dt;
  } else if (fadeoutTime > 0 && !joined) {
    if (JoinedEffect && JoinedEffect->activeSelf()) JoinedEffect->setActive(false);
    fadeoutTime -= dt;
    a = std::max(a - dt, 0.0f);
  } else {
    world().destroy(gameObject());
  }
  if (fadeImage) fadeImage->color.a = a;
}

void FadeOutWindowController::onEnable() { startRoutine(Fade()); }

engine::Routine FadeOutWindowController::Fade() {
  // One step per frame: up at the frame's time step, down at twice that.
  while (backGround && backGround->color.a < 1) {
    backGround->color.a = std::min(1.0f, backGround->color.a + world().time().deltaTime);
    co_await engine::nextFrame();
  }
  while (backGround && backGround->color.a > 0) {
    backGround->color.a = std::max(0.0f, backGround->color.a - 2 * world().time().deltaTime);
    co_await engine::nextFrame();
  }
  world().destroy(gameObject());
}

void ShuchusenController::start() { startRoutine(DestroyWait()); }

engine::Routine ShuchusenController::DestroyWait() {
  co_await engine::WaitSeconds{2.0f};
  world().destroy(gameObject());
}

void CountTimerDisplayController::draw() {
  // The digits are drawn in tenths: 12.5 seconds go in as 125.
  if (timeNumber) timeNumber->CreateNum(timer * 10);
}

void CountTimerDisplayController::onEnable() {
  // Remembers the count of reports so far, so that only reports made from now on differ from it.
  if (auto* message = MessageWindowManager::GetInstance()) reportsAtStart_ = message->reportsMade();
  draw();
}

bool CountTimerDisplayController::someoneReported() const {
  auto* message = MessageWindowManager::GetInstance();
  return message && (message->returnValue > 0 || message->reportsMade() != reportsAtStart_);
}

void CountTimerDisplayController::update() {
  // Any report ends the count, even one already taken: the scene has moved on without it.
  if (someoneReported()) {
    world().destroy(gameObject());
    return;
  }
  const float dt = world().time().deltaTime;
  if (timer - dt >= 0) {
    timer -= dt;
  } else {
    timer = 0;
    // update keeps running during the closing second, so countUp makes sure the routine starts
    // once.
    if (!countUp) {
      countUp = true;
      startRoutine(WaitFadeOut());
    }
  }
  draw();
}

engine::Routine CountTimerDisplayController::WaitFadeOut() {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmStop(1);
  if (auto* message = MessageWindowManager::GetInstance()) message->SetFadeOutWindow();
  co_await engine::WaitSeconds{1.0f};
  // Only when nothing else has reported, so the timer never overwrites another outcome.
  if (!someoneReported()) MessageWindowManager::GetInstance()->SetReturnValue(1);
  world().destroy(gameObject());
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::BlackFaderController, "Message.BlackFaderController");
PAWPARADE_REGISTER_COMPONENT(Message::FadeOutWindowController, "Message.FadeOutWindowController");
PAWPARADE_REGISTER_COMPONENT(Message::ShuchusenController, "Message.ShuchusenController");
PAWPARADE_REGISTER_COMPONENT(Message::CountTimerDisplayController, "Message.CountTimerDisplayController");
