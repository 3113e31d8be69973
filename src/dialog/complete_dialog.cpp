/*
 * Runs the celebration as a timed sequence beside a separate closing timer. start() begins the
 * opening music and the Staging routine, which awaits Thanks and Voices one after another and ends
 * with the dance. update() counts independently of that sequence, and after kClosableAfter seconds
 * lets the player's button fade the music, close the dialog and destroy the object.
 */
#include "dialog/complete_dialog.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "input/input_manager.hpp"

namespace Dialog {
namespace {
// Float steps of 1/60 s fall a little short of whole seconds.
constexpr float kSlack = 1e-4f;
// Lies outside the runs 1 to 80 that Staging plays, so this voice gets a turn of its own after the
// last thanks.
constexpr int kSpecialAnimal = 100;

Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
}  // namespace

void CompleteDialogController::start() {
  if (grooveAnimator.empty() || !grooveAnimator[0])
    engine::Log::error(gameObject()->path() + ": CompleteDialogController.grooveAnimator has no speaker (entry 0)");
  if (auto* a = audio()) a->BgmPlay(waveSound.get());
  startRoutine(Staging());
}

void CompleteDialogController::speaker(const char* state) {
  if (!grooveAnimator.empty() && grooveAnimator[0]) grooveAnimator[0]->play(state);
}

engine::Routine CompleteDialogController::Thanks(int index, float seconds) {
  speaker("Talk");
  if (index < static_cast<int>(thankyouVoice.size()) && thankyouVoice[static_cast<std::size_t>(index)]) {
    if (auto* a = audio()) a->SePlay(thankyouVoice[static_cast<std::size_t>(index)].get());
  } else {
    // A missing voice is logged, but the wait below still runs, so the sequence keeps its timing.
    engine::Log::error(gameObject()->path() + ": CompleteDialogController.thankyouVoice[" + std::to_string(index) +
                       "] is not set");
  }
  co_await engine::WaitSeconds{seconds};
  speaker("Idle");
}

// Both ends are included. 30 voices take 60 frames, one second at 60 frames a second, so the pace
// follows the frame rate.
engine::Routine CompleteDialogController::Voices(int first, int last) {
  for (int id = first; id <= last; ++id) {
    if (auto* a = audio()) a->VoicePlay(id);
    co_await engine::nextFrame();
    co_await engine::nextFrame();
  }
}

// Each co_await finishes before the next step begins. At 60 frames a second the dance starts after
// about 11 seconds, well before the dialog can be closed at 20.
engine::Routine CompleteDialogController::Staging() {
  co_await engine::WaitSeconds{1};
  co_await Thanks(0, 1);
  co_await Voices(1, 30);
  co_await engine::WaitSeconds{1};
  co_await Thanks(1, 1);
  co_await Voices(31, 60);
  co_await engine::WaitSeconds{1};
  co_await Thanks(2, 1);
  co_await Voices(61, 80);
  co_await engine::WaitSeconds{1};
  co_await Thanks(3, 0.5f);
  co_await Voices(kSpecialAnimal, kSpecialAnimal);
  co_await engine::WaitSeconds{1};
  if (auto* a = audio()) a->BgmPlay(vibes.get());
  // Includes entry 0, so the speaker joins the dance; empty entries are skipped.
  for (auto& dancer : grooveAnimator)
    if (dancer) dancer->play("GrooveMove");
}

void CompleteDialogController::update() {
  if (closing_) return;
  if (timer < kClosableAfter) {
    // The timer is capped at kClosableAfter. A sum that stops at 19.99995 is within kSlack and
    // already counts as 20.
    timer = std::min(kClosableAfter, timer + world().time().deltaTime);
    if (timer < kClosableAfter - kSlack) return;
  }
  const auto* input = InputMng::InputManager::GetInstance();
  if (!input || !(input->onAttackButtonUp() || input->onSelectButtonUp())) return;
  // Set before the closing calls, so a further update() of this object cannot close the dialog a
  // second time.
  closing_ = true;
  if (auto* a = audio()) a->BgmStop(1);
  if (auto* dialog = DialogManager::GetInstance()) dialog->CloseDialog();
  world().destroy(gameObject());
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::CompleteDialogController, "Dialog.CompleteDialogController");
