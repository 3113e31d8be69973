/*
 * Works out each frame whether the ambient source may sound and how loud. isPlay holds the last
 * decision, so update() pauses or resumes the source when that decision changes rather than every
 * frame. PlaySound and PauseSound act on the source directly and leave isPlay as it is.
 */
#include "audio/play_sound_object_controller.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Audio {

void PlaySoundObjectController::PlaySound() {
  if (audioSource) audioSource->play();
}

void PlaySoundObjectController::PauseSound() {
  if (audioSource) audioSource->pause();
}

void PlaySoundObjectController::update() {
  auto* game = Game::GameManager::GetInstance();
  auto* audio = AudioManager::GetInstance();
  if (!game || !audio || !game->isStart || !audioSource) return;
  if (audio->prioritySEPlay() || audio->checkBGMPlay) {
    if (isPlay) {
      isPlay = false;
      audioSource->pause();
    }
    return;
  }
  if (!isPlay) {
    isPlay = true;
    // A paused source goes on where it stopped; one never started begins.
    if (audioSource->isPaused()) audioSource->unPause();
    else audioSource->play();
  }
  engine::Vector2 here = transform().position().xy();
  engine::Vector2 player = game->humanPos.xy();
  float d = std::min(engine::Vector2::distance(here, player), hearingDistance);
  // 1 at the source, 0 at hearingDistance or beyond: with 512 and a player 128 away, (512 - 128) /
  // 512 = 0.75. The test avoids a division by zero.
  distance = hearingDistance > 0 ? (hearingDistance - d) / hearingDistance : 0;
  // nimusVolume is added, so a negative value makes the sound quieter; the clamp below catches
  // sums outside 0 to 1.
  float volume = nimusVolume + distance * game->bgmVolume;
  auto* dialog = Dialog::DialogManager::GetInstance();
  auto* message = Message::MessageWindowManager::GetInstance();
  if ((dialog && dialog->isOpen) || (message && message->isOpen)) volume *= 0.5f;
  audioSource->volume = engine::clamp01(volume);
}

}  // namespace Audio

PAWPARADE_REGISTER_COMPONENT(Audio::PlaySoundObjectController, "Audio.PlaySoundObjectController");
