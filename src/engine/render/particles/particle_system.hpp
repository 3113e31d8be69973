#pragma once
// A small particle emitter. While playing it emits rateOverTime particles a second plus its
// bursts, for `duration` seconds (again and again when looping). Each particle lives for its
// lifetime, flies from the emitter at its speed within the cone `shapeAngle` around the object's
// up direction, falls by gravity, and takes the colour (and size) of its age. stop() ends the
// emitting and lets the live particles finish; once the last one is gone the effect is stopped,
// and every component on the object gets onParticleSystemStopped() — once per stop.
//
// Randomness comes from the emitter's own generator (seeded from randomSeed, or from the
// world's seed and the object's path), so effects never disturb the game's random numbers and
// a run with the same seed looks the same.

#include <vector>
#include "engine/render/enum_names.hpp"

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {

enum class StopAction { None, Disable, Destroy };
enum class SimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
  template <class V>
  void fields(V& v) {
    v("time", time);
    v("count", count);
  }
};

struct ColorKey {
  float time = 0;  // 0 … 1 of a particle's life
  Color color = Color::white();
  template <class V>
  void fields(V& v) {
    v("time", time);
    v("color", color);
  }
};

class ParticleSystem : public Renderer2D {
 public:
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  Vector2 startLifetime{5, 5};  // min, max seconds
  Vector2 startSpeed{5, 5};     // min, max units per second
  Vector2 startSize{1, 1};      // min, max units
  Color startColor = Color::white();
  std::vector<ColorKey> colorOverLifetime;  // multiplied in; empty: none
  Vector2 sizeOverLifetime{1, 1};           // size factor at birth, at death
  float gravity = 0;                        // units per second², downwards
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  float shapeAngle = 25;  // half-angle of the cone, degrees; 180 emits all round
  float shapeRadius = 0;  // particles start this far around the emitter
  SimulationSpace simulationSpace = SimulationSpace::Local;
  Ref<Sprite> sprite;  // null: square particles
  StopAction stopAction = StopAction::None;
  std::uint32_t randomSeed = 0;

  template <class V>
  void fields(V& v) {
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("colorOverLifetime", colorOverLifetime);
    v("sizeOverLifetime", sizeOverLifetime);
    v("gravity", gravity);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
    v("maxParticles", maxParticles);
    v("shapeAngle", shapeAngle);
    v("shapeRadius", shapeRadius);
    v("simulationSpace", simulationSpace);
    v("sprite", sprite);
    v("sortingOrder", sortingOrder);
    v("maskInteraction", maskInteraction);
    v("stopAction", stopAction);
    v("randomSeed", randomSeed);
  }

  void awake() override;
  void update() override;
  void draw(DrawContext& context) override;

  void play();
  // Ends the emitting; with clear the live particles go too.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  void emit(int count);

  [[nodiscard]] bool isPlaying() const { return state_ != State::Stopped; }
  [[nodiscard]] bool isEmitting() const { return state_ == State::Playing; }
  [[nodiscard]] bool isStopped() const { return state_ == State::Stopped; }
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }

 private:
  enum class State { Stopped, Playing, Finishing };
  struct Particle {
    Vector2 position;  // local or world, by simulationSpace
    Vector2 velocity;
    float age = 0, lifetime = 1, size = 1;
  };
  void seedIfNeeded();
  [[nodiscard]] Color colourAt(float life) const;

  State state_ = State::Stopped;
  float time_ = 0;
  float emitCarry_ = 0;
  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
};

template <>
struct EnumNames<StopAction> {
  static constexpr std::array<const char*, 3> names{"None", "Disable", "Destroy"};
};

template <>
struct EnumNames<SimulationSpace> {
  static constexpr std::array<const char*, 2> names{"Local", "World"};
};

}  // namespace engine
