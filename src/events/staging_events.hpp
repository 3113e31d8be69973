#pragma once
// The steps that stage a scene without a message of their own: the camera (zoom, target, shake,
// fader, focus lines, the "joined" moment), moving or animating the player, animations and
// particles on scene objects, music and sounds, and plain timed waits. Each runs for a fixed
// time, then hands over to its successor.

#include <optional>
#include <string>
#include <vector>

#include "audio/play_sound_object_controller.hpp"
#include "events/event_step.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"


namespace Events {

enum class moveTypes { targetPos, lastSavePos };

class PlayerMoveEventController : public engine::Component {
 public:
  moveTypes moveType = moveTypes::targetPos;
  engine::Ref<engine::Transform> targetPos;
  float moveTime = 0;      // seconds of a walk there; 0 is an instant move
  bool animalMove = true;  // on an instant move, the followers jump along
  Successor eventCtrl;

  template <class V>
  void fields(V& v) {
    v("moveType", moveType);
    v("targetPos", targetPos);
    v("moveTime", moveTime);
    v("animalMove", animalMove);
    v("eventCtrl", eventCtrl);
  }
  void onEnable() override;

 private:
  engine::Routine Move();
};

class CameraEventController : public engine::Component {
 public:
  float zoomValue = 0;
  engine::Ref<engine::Transform> targetObj;  // none: the camera looks at the player
  engine::Ref<engine::SortingGroup> joinedAnimal;
  Successor eventCtrl;
  bool shuchusen = false;
  bool fadein = false;
  float shaking = 0;  // seconds of camera shake
  int joined = 0;     // id of the animal that has just joined; > 0 stages the joining
  float breakTime = 0;

  template <class V>
  void fields(V& v) {
    v("zoomValue", zoomValue);
    v("targetObj", targetObj);
    v("joinedAnimal", joinedAnimal);
    v("eventCtrl", eventCtrl);
    v("shuchusen", shuchusen);
    v("fadein", fadein);
    v("shaking", shaking);
    v("joined", joined);
    v("breakTime", breakTime);
  }
  void onEnable() override;

 private:
  engine::Routine Wait();
};

class PlayerAnimationEventController : public engine::Component {
 public:
  // null in the scene (as opposed to "") is a mistake that is told; the step still waits.
  std::optional<std::string> animationName = std::string();
  float waitTime = 0;
  Successor eventCtrl;

  template <class V>
  void fields(V& v) {
    v("animationName", animationName);
    v("waitTime", waitTime);
    v("eventCtrl", eventCtrl);
  }
  void onEnable() override;

 private:
  engine::Routine Play();
};

class AnimationPlayEventController : public engine::Component {
 public:
  Successor eventCtrl;
  std::vector<engine::Ref<engine::Animator>> animator = std::vector<engine::Ref<engine::Animator>>(1);
  std::vector<std::string> animationName = std::vector<std::string>(1);  // one per animator
  engine::Ref<engine::ParticleSystem> particle;
  float waitTime = 0;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("animator", animator);
    v("animationName", animationName);
    v("particle", particle);
    v("waitTime", waitTime);
  }
  void onEnable() override;

 private:
  engine::Routine Wait();
};

// Counts down per frame instead of a routine; restores waitTime so the step can run again.
class MusicEventController : public engine::Component {
 public:
  engine::Ref<engine::AudioClip> playSEClip;
  std::string playSEName;
  engine::Ref<engine::AudioClip> playBGMClip;
  std::string playBGMName;  // with neither clip nor name the music fades out
  float waitTime = 0;
  float originTime = 0;
  Successor eventCtrl;  // none: the scene ends here, without an error
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("playSEClip", playSEClip);
    v("playSEName", playSEName);
    v("playBGMClip", playBGMClip);
    v("playBGMName", playBGMName);
    v("waitTime", waitTime);
    v("originTime", originTime);
    v("eventCtrl", eventCtrl);
    v("isStart", isStart);
  }
  void start() override;
  void onEnable() override;
  void update() override;
};

// Starts a positional sound of the field, or fades it out over waitTime and pauses it.
class PlaysoundObjectEventController : public engine::Component {
 public:
  engine::Ref<Audio::PlaySoundObjectController> playSoundObject;
  bool playSound = false;
  float waitTime = 0.5f;
  Successor eventController;

  template <class V>
  void fields(V& v) {
    v("playSoundObject", playSoundObject);
    v("playSound", playSound);
    v("waitTime", waitTime);
    v("eventController", eventController);
  }
  void onEnable() override;
  void update() override;

 private:
  engine::Routine Wait();
};

class TimerEventController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> activeObject;
  engine::Ref<engine::GameObject> passiveObj;
  bool animalHidden = true;  // the followers are hidden while the step waits
  bool animalActive = true;  // and shown again at its end
  engine::Ref<engine::ParticleSystem> particle;
  engine::Ref<engine::AudioClip> audioClip;
  Successor eventCtrl;
  float breakTime = 1;
  float vibrationTime = 0;  // 0: no shake

  template <class V>
  void fields(V& v) {
    v("activeObject", activeObject);
    v("passiveObj", passiveObj);
    v("animalHidden", animalHidden);
    v("animalActive", animalActive);
    v("particle", particle);
    v("audioClip", audioClip);
    v("eventCtrl", eventCtrl);
    v("breakTime", breakTime);
    v("vibrationTime", vibrationTime);
  }
  void onEnable() override;

 private:
  engine::Routine Wait();
};

}  // namespace Events

template <>
struct engine::EnumNames<Events::moveTypes> {
  static constexpr std::array<const char*, 2> names{"targetPos", "lastSavePos"};
};
