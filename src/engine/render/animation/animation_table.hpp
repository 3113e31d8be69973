#pragma once
// Animation tables: the states an Animator plays, as data ("Animations/Door" is the file
// Animations/Door.anim.json; format in docs/animation.md). A state shows frames of a sprite
// sheet, each for its duration, once or in a loop, and may move simple properties of its object
// or of objects below it along keyframes: colour alpha (or the whole colour), position, scale,
// rotation and the active flag.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

enum class TrackProperty {
  Alpha,
  Color,
  Position,
  PositionX,
  PositionY,
  Scale,
  ScaleX,
  ScaleY,
  Rotation,
  Active
};

struct Keyframe {
  float time = 0;
  float value[4] = {0, 0, 0, 0};
};

struct PropertyTrack {
  std::string path;  // below the animator's object; empty for the object itself
  TrackProperty property = TrackProperty::Alpha;
  std::vector<Keyframe> keys;  // by time
  bool step = false;           // hold each value until the next key instead of blending

  // The value at a time (clamped to the first and last keys).
  void sample(float time, float out[4]) const;
};

struct AnimationFrame {
  Ref<Sprite> sprite;
  float duration = 0.1f;
};

struct AnimationState {
  std::string name;
  bool loop = true;
  std::string target;  // object (below the animator's) whose sprite the frames set; empty: its own
  std::vector<AnimationFrame> frames;
  std::vector<PropertyTrack> tracks;
  float length = 0;  // seconds: the frames' total, the last key, or the file's "length"

  // The frame shown `time` seconds into the state (already wrapped or clamped).
  [[nodiscard]] int frameAt(float time) const;
  // Seconds into the state for a time that may run past its end.
  [[nodiscard]] float localTime(float time) const;
};

class AnimationTable : public Asset {
 public:
  std::vector<AnimationState> states;
  std::string defaultState;

  [[nodiscard]] const AnimationState* find(std::string_view name) const;
  // Reads a table; sprites are loaded through `assets`. Nothing, with why (file and place), on
  // an error; a frame whose image is missing is logged and drawn as a placeholder.
  [[nodiscard]] static std::unique_ptr<AnimationTable> parse(std::string_view text,
                                                             const std::string& file,
                                                             Assets& assets, std::string& why);
};

}  // namespace engine
