/*
 * Runs the staging steps of a scene: enabling a step's object sets off its effects, a timed wait
 * follows, and then the successor is taken up. The effects go through the shared managers for
 * game, map, message and audio, so a step holds little state of its own. All but the music step do
 * the waiting in a routine started from onEnable; the music step counts down in update and
 * activates its successor itself.
 */
#include "events/staging_events.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "game/game_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Events {

void PlayerMoveEventController::onEnable() {
  EventStep::LogStart(*this);
  startRoutine(Move());
}

engine::Routine PlayerMoveEventController::Move() {
  co_await engine::nextFrame();
  // The end is logged once the first frame has passed, before the move and its wait, not at the
  // hand-over.
  EventStep::LogEnd(*this);
  // The result is not used here. The tests below look at moveTime itself, so zero and negative
  // times take the same path.
  EventStep::CheckedTime(*this, "moveTime", moveTime);  // a negative time is an instant move
  Map::MapManager* map = Map::MapManager::GetInstance();
  if (moveType == moveTypes::lastSavePos) {
    // A hit ends here: the player and the whole line are put back at the save point.
    const engine::Vector3 at = Game::GameManager::GetInstance()->playerSavePos;
    map->PlayerMove(at, 0);
    map->RestGameOver();
    map->AnimalDestroy();
    map->AllAnimalCreate(at);
  } else if (engine::Transform* target = targetPos.get()) {
    const engine::Vector3 at = target->position();
    map->PlayerMove(at, moveTime);
    // A walk, say with moveTime 1.5, leaves the line alone here. Only an instant move rebuilds it
    // at the target, and only if animalMove is set.
    if (moveTime <= 0 && animalMove) {
      map->AnimalDestroy();
      map->AllAnimalCreate(at);
    }
  } else {
    engine::Log::warning("TargetPosがアタッチされていません");
  }
  // This wait also holds for lastSavePos, whose move was given time 0: with moveTime 2 the player
  // is put back at once and the successor follows 2 s later.
  if (moveTime > 0) co_await engine::WaitSeconds{moveTime};
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

void CameraEventController::onEnable() {
  Game::GameManager* game = Game::GameManager::GetInstance();
  game->SetCameraZoom(zoomValue);
  // The camera keeps this target until the player next reports a position of its own.
  game->CameraTargetPosSet(targetObj ? targetObj->position() : game->humanPos, false);
  Message::MessageWindowManager* message = Message::MessageWindowManager::GetInstance();
  if (shuchusen) message->OpenShuchusenDisplay();
  // Either condition opens the fader, but fadein alone skips the sound and the raised sorting
  // order, which belong to the joining.
  if (joined > 0 || fadein) {
    message->OpenFaderDisplay(EventStep::CheckedTime(*this, "breakTime", breakTime), joined);
    if (joined > 0) {
      // The player and the new animal are drawn above the fader.
      Audio::AudioManager::GetInstance()->SePlay("Joined", 1, 0);
      game->SetPlayerSorting(2000);
      if (joinedAnimal) joinedAnimal->sortingOrder = 2000;
    }
  }
  // The shake has a length of its own: with shaking 3 and breakTime 1 the step hands over after 1
  // s, and nothing here cuts the shake short.
  if (shaking > 0) game->SetShaking(shaking, true);
  startRoutine(Wait());
}

engine::Routine CameraEventController::Wait() {
  // breakTime is clamped here as well because onEnable passes it to CheckedTime only when the
  // fader opens. A value of -1 waits 0 s.
  co_await engine::WaitSeconds{std::max(breakTime, 0.0f)};
  // Undoes the raised sorting under the same condition that set it, and before the successor runs.
  // Both orders go to 0, not to a remembered value.
  if (joined > 0) {
    Game::GameManager::GetInstance()->SetPlayerSorting(0);
    if (joinedAnimal) joinedAnimal->sortingOrder = 0;
  }
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

void PlayerAnimationEventController::onEnable() {
  EventStep::LogStart(*this);
  startRoutine(Play());
}

engine::Routine PlayerAnimationEventController::Play() {
  co_await engine::nextFrame();
  EventStep::LogEnd(*this);
  // An empty string counts as a name and is passed on; only an unset optional takes the warning.
  if (animationName) Map::MapManager::GetInstance()->PlayerAnimation(*animationName, waitTime);
  else engine::Log::warning("AnimationNameがアタッチされていません");
  co_await engine::WaitSeconds{EventStep::CheckedTime(*this, "waitTime", waitTime)};
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

void AnimationPlayEventController::onEnable() {
  EventStep::LogStart(*this);
  for (std::size_t i = 0; i < animator.size(); ++i) {
    engine::Animator* a = animator[i].get();
    if (!a) continue;  // the empty entry a new step starts with
    // The two lists are paired by index: with 3 animators and 2 names, entries 0 and 1 play and
    // entry 2 is reported. Spare names are ignored.
    if (i >= animationName.size()) {
      engine::Log::warning(gameObject()->path() + ": AnimationPlayEventController.animator[" + std::to_string(i) +
                           "] has no animationName entry; it is not played");
      continue;
    }
    a->play(animationName[i], 0);
  }
  if (particle) particle->play();
  startRoutine(Wait());
}

engine::Routine AnimationPlayEventController::Wait() {
  // This frame comes on top of waitTime, so even a wait of 0 does not hand over in the frame of
  // enabling.
  co_await engine::nextFrame();
  co_await engine::WaitSeconds{EventStep::CheckedTime(*this, "waitTime", waitTime)};
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

// Must run before update first counts down, or a partly spent time would be kept as the one to
// restore.
void MusicEventController::start() { originTime = waitTime; }

void MusicEventController::onEnable() {
  EventStep::LogStart(*this);
  Audio::AudioManager* audio = Audio::AudioManager::GetInstance();
  // For effect and music alike a clip wins over a name. With no effect set nothing is played, but
  // with no music set the running music is stopped, so a step given only an effect also ends the
  // music.
  if (playSEClip) audio->SePlay(playSEClip.get(), 1, 0);
  else if (!playSEName.empty()) audio->SePlay(playSEName, 1, 0);
  if (playBGMClip) audio->BgmPlay(playBGMClip.get());
  else if (!playBGMName.empty()) audio->BgmPlay(playBGMName);
  else audio->BgmStop(1);
  EventStep::CheckedTime(*this, "waitTime", waitTime);  // a negative wait runs out at once
  isStart = true;
}

void MusicEventController::update() {
  if (!isStart) return;
  // The step ends in the first frame that finds the time used up: 0.03 s at 0.02 s a frame is
  // reduced twice and ends in the third update.
  if (waitTime > 0) {
    waitTime -= world().time().deltaTime;
    return;
  }
  // waitTime is at or below 0 by now; without this the next enabling would end at once.
  waitTime = originTime;
  EventStep::LogEnd(*this);
  isStart = false;
  // Without a successor the scene simply ends here.
  if (engine::GameObject* next = eventCtrl.get()) next->setActive(true);
  else Message::MessageWindowManager::GetInstance()->CloseMessage();
  gameObject()->setActive(false);
}

void PlaysoundObjectEventController::onEnable() {
  if (!playSoundObject)
    engine::Log::warning(gameObject()->path() + ": PlaysoundObjectEventController.playSoundObject is not set");
  else if (playSound) {
    // nimusVolume is reset before the sound starts. When playSound is off nothing happens here,
    // since update does the fading and Wait the pausing.
    playSoundObject->nimusVolume = 0;
    playSoundObject->PlaySound();
  }
  startRoutine(Wait());
}

void PlaysoundObjectEventController::update() {
  // With waitTime 0.5, a frame of 0.02 s passes -0.04, so the frames of the wait add up to about
  // -1.
  if (!playSound && playSoundObject)
    // A fade of no time is a cut: the whole volume at once, never an infinite step.
    playSoundObject->GetMinusVolume(waitTime > 0 ? -world().time().deltaTime / waitTime : -1.0f);
}

engine::Routine PlaysoundObjectEventController::Wait() {
  co_await engine::WaitSeconds{EventStep::CheckedTime(*this, "waitTime", waitTime)};
  // The pause has to come after the wait, or it would cut off the fade that update is still
  // making.
  if (!playSound && playSoundObject) playSoundObject->PauseSound();
  EventStep::HandOver(*this, eventController.get(), false);
}

void TimerEventController::onEnable() {
  EventStep::LogStart(*this);
  startRoutine(Wait());
}

engine::Routine TimerEventController::Wait() {
  if (activeObject) activeObject->setActive(true);
  if (passiveObj) passiveObj->setActive(false);
  if (particle) particle->play();
  Game::GameManager* game = Game::GameManager::GetInstance();
  if (vibrationTime > 0) {
    game->SetShaking(vibrationTime, true);
    game->Vibrate(vibrationTime, 0.5f, 0.5f);
  }
  if (audioClip) Audio::AudioManager::GetInstance()->SePlay(audioClip.get(), 1, 0);
  if (animalHidden) Map::MapManager::GetInstance()->HideAnimal();
  co_await engine::WaitSeconds{EventStep::CheckedTime(*this, "breakTime", breakTime)};
  // animalHidden and animalActive are independent: hiding alone leaves the followers hidden for
  // the steps after this one, and showing alone brings back those that an earlier step hid.
  if (animalActive) Map::MapManager::GetInstance()->ActivateAnimal();
  EventStep::HandOver(*this, eventCtrl.get(), false);
}

}  // namespace Events

PAWPARADE_REGISTER_COMPONENT(Events::PlayerMoveEventController, "Events.PlayerMoveEventController");
PAWPARADE_REGISTER_COMPONENT(Events::CameraEventController, "Events.CameraEventController");
PAWPARADE_REGISTER_COMPONENT(Events::PlayerAnimationEventController, "Events.PlayerAnimationEventController");
PAWPARADE_REGISTER_COMPONENT(Events::AnimationPlayEventController, "Events.AnimationPlayEventController");
PAWPARADE_REGISTER_COMPONENT(Events::MusicEventController, "Events.MusicEventController");
PAWPARADE_REGISTER_COMPONENT(Events::PlaysoundObjectEventController, "Events.PlaysoundObjectEventController");
PAWPARADE_REGISTER_COMPONENT(Events::TimerEventController, "Events.TimerEventController");
