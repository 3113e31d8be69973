#pragma once
// Plays the states of an animation table on its object: the frames go to the SpriteRenderer (or
// UI Image) of the state's target, the tracks move their objects. play() starts a state by name
// from its start or from a normalised time (0 the start, 1 the end; a looping state wraps), and
// the pose shows at once; from the next frame the state runs at `speed` (0 holds it, 2 doubles
// it). An unknown state is logged with the object and the table and changes nothing.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/render/animation/animation_table.hpp"

namespace engine {

class Graphic;
class Image;
class SpriteRenderer;

class Animator : public Component {
 public:
  Ref<AnimationTable> controller;
  float speed = 1;
  std::string defaultState;  // empty: the table's own default

  template <class V>
  void fields(V& v) {
    v("controller", controller);
    v("speed", speed);
    v("defaultState", defaultState);
  }

  void awake() override;
  void update() override;

  void play(std::string_view state, float normalizedTime = 0);
  [[nodiscard]] bool hasState(std::string_view state) const;
  // The state playing ("" before any), and how far into it: elapsed time over its length, which
  // for a state that plays once keeps growing past 1 after it has ended.
  [[nodiscard]] const std::string& currentState() const { return stateName_; }
  [[nodiscard]] float normalizedTime() const;
  [[nodiscard]] bool isPlaying(std::string_view state) const {
    return state_ && stateName_ == state;
  }
  // A state that plays once has reached its end.
  [[nodiscard]] bool finished() const;
  // The frame index on show (−1 when the state has no frames).
  [[nodiscard]] int frameIndex() const;

 private:
  // What a state's target or a track's path leads to: the object and its renderers, kept from
  // one frame to the next. It is looked up again when the state changes, when the hierarchy may
  // have changed (GameObject::structureVersion) or when something found is being destroyed.
  struct Found {
    bool looked = false;
    Ref<GameObject> object;
    bool rendererLooked = false, imageLooked = false, graphicLooked = false;
    Ref<SpriteRenderer> renderer;
    Ref<Image> image;
    Ref<Graphic> graphic;
  };

  void apply();
  void setColour(std::size_t slot, GameObject& o, TrackProperty p, const float v[4]);
  // Slot 0 is the frame target, slot 1 + i track i.
  GameObject* objectAt(std::size_t slot, const std::string& path);
  template <class T>
  T* componentAt(std::size_t slot, GameObject& o, bool Found::*looked, Ref<T> Found::*ref);

  const AnimationState* state_ = nullptr;
  const AnimationTable* table_ = nullptr;
  std::string stateName_;
  float time_ = 0;
  std::uint64_t playedInFrame_ = 0;
  bool reportedNoTable_ = false;
  std::vector<Found> found_;
  const AnimationState* foundFor_ = nullptr;
  std::uint64_t foundAt_ = 0;  // the structure version the lookups were made at
};

}  // namespace engine
