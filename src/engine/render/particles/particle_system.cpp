/*
 * Moves an emitter's particles from birth to death. Each update() ages the live ones, then turns
 * the elapsed slice of the cycle into bursts and a steady stream, both through emit(). stop(), or
 * the end of a cycle that does not loop, leads from Playing to Finishing; Stopped is reached only
 * in update(), once no particle is left. draw() derives size and colour from each particle's age
 * over its lifetime.
 */
#include "engine/render/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"

namespace engine {

// awake(), play() and emit() each call this, so the seed is in place before the first random draw.
// It is taken once; later changes to randomSeed have no effect.
void ParticleSystem::seedIfNeeded() {
  if (seeded_) return;
  seeded_ = true;
  std::uint64_t h = std::hash<std::string>{}(gameObject()->path());
  random_.setSeed(h ^ (std::uint64_t(randomSeed) * 0x9E3779B97F4A7C15ull));
}

void ParticleSystem::awake() {
  seedIfNeeded();
  if (playOnAwake) play();
}

void ParticleSystem::play() {
  seedIfNeeded();
  // While Finishing, a new cycle begins and the particles still flying stay.
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  time_ = 0;
  emitCarry_ = 0;
}

void ParticleSystem::stop(bool clearParticles) {
  if (state_ == State::Playing) state_ = State::Finishing;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
  seedIfNeeded();
  const bool world = simulationSpace == SimulationSpace::World;
  const Transform& t = transform();
  // In World space the object's turn and place are fixed into the particle at birth; in Local
  // space draw() applies the object's matrix instead, so both stay zero.
  float turn = world ? t.eulerAngles().z * kDegToRad : 0;
  Vector2 origin = world ? t.position().xy() : Vector2{};
  // However the data is written, an effect stays a small thing.
  constexpr int kHardCap = 100000;
  const int cap = std::min(maxParticles, kHardCap);
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
    Particle p;
    float spread = random_.range(-shapeAngle, shapeAngle) * kDegToRad;
    float a = std::numbers::pi_v<float> * 0.5f + spread + turn;  // up, turned
    Vector2 dir{std::cos(a), std::sin(a)};
    // The square root spreads the starts evenly over the disc's area: a draw of 0.25 gives half
    // the radius, which encloses a quarter of the area.
    float r = shapeRadius * std::sqrt(random_.value());
    float ra = random_.range(0.0f, 2 * std::numbers::pi_v<float>);
    p.position = origin + Vector2{std::cos(ra) * r, std::sin(ra) * r};
    p.velocity = dir * random_.range(startSpeed.x, startSpeed.y);
    // Keeps the lifetime above zero, since draw() divides by it.
    p.lifetime = std::max(1e-3f, random_.range(startLifetime.x, startLifetime.y));
    p.size = random_.range(startSize.x, startSize.y);
    particles_.push_back(p);
  }
}

void ParticleSystem::update() {
  const float dt = world().time().deltaTime;
  // Age what is there; the newly emitted start ageing next frame.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (state_ == State::Playing) {
    float from = time_;
    float to = time_ + dt;
    // Half-open, so a burst on a frame boundary fires once. With duration 5, from 4.9 and dt 0.2,
    // a looping emitter covers 4.9 to 5, then 0 to 0.1.
    auto burstsIn = [&](float a, float b) {
      for (const ParticleBurst& burst : bursts)
        if (burst.time >= a && burst.time < b) emit(burst.count);
    };
    float emitting = dt;
    if (to >= duration) {
      burstsIn(from, duration);
      if (looping && duration > 0) {
        to = std::fmod(to, duration);
        burstsIn(0, to);
      } else {
        emitting = std::max(0.0f, duration - from);
        state_ = State::Finishing;
      }
    } else {
      burstsIn(from, to);
    }
    time_ = to;
    // Fractions carry over: at rate 10 and dt 0.016 each frame adds 0.16, so the seventh reaches
    // 1.12, emits one and keeps 0.12.
    emitCarry_ += rateOverTime * emitting;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    emit(n);
  }

  if (state_ == State::Finishing && particles_.empty()) {
    // Set before the callbacks, so they already see isStopped().
    state_ = State::Stopped;
    GameObject* o = gameObject();
    for (std::size_t i = 0; i < o->componentCount(); ++i)
      if (Component* c = o->component(i); !c->destroyRequested()) c->onParticleSystemStopped();
    if (stopAction == StopAction::Disable)
      o->setActive(false);
    else if (stopAction == StopAction::Destroy)
      world().destroy(o);
  }
}

Color ParticleSystem::colourAt(float life) const {
  Color c = startColor;
  if (colorOverLifetime.empty()) return c;
  Color k = colorOverLifetime.front().color;
  if (life >= colorOverLifetime.back().time) {
    k = colorOverLifetime.back().color;
  } else {
    for (std::size_t i = 1; i < colorOverLifetime.size(); ++i) {
      const ColorKey& a = colorOverLifetime[i - 1];
      const ColorKey& b = colorOverLifetime[i];
      if (life < b.time) {
        // Zero before the first key, and for keys at equal times, where the division would fail.
        // Alpha 1 at time 0 and 0 at time 1 give 0.75 at life 0.25.
        float f = life <= a.time || b.time <= a.time ? 0 : (life - a.time) / (b.time - a.time);
        k = {lerp(a.color.r, b.color.r, f), lerp(a.color.g, b.color.g, f),
             lerp(a.color.b, b.color.b, f), lerp(a.color.a, b.color.a, f)};
        break;
      }
    }
  }
  return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
}

void ParticleSystem::draw(DrawContext& ctx) {
  const bool world = simulationSpace == SimulationSpace::World;
  const Matrix4& m = ctx.worldMatrix();
  const Sprite* s = sprite.get();
  float aspect = s && s->rect().w > 0 ? static_cast<float>(s->rect().h) / s->rect().w : 1;
  for (const Particle& p : particles_) {
    float life = p.age / p.lifetime;
    float size = p.size * lerp(sizeOverLifetime.x, sizeOverLifetime.y, life);
    float hw = size * 0.5f, hh = size * aspect * 0.5f;
    Vector3 local[4] = {{p.position.x - hw, p.position.y + hh, 0},
                        {p.position.x + hw, p.position.y + hh, 0},
                        {p.position.x + hw, p.position.y - hh, 0},
                        {p.position.x - hw, p.position.y - hh, 0}};
    Vector3 corners[4];
    // World particles already hold their final place; local ones follow the object as it moves.
    for (int i = 0; i < 4; ++i) corners[i] = world ? local[i] : m.transformPoint(local[i]);
    ctx.image(s ? s->image().get() : nullptr, s ? s->rect() : PixelRect{}, corners, colourAt(life));
  }
}

PAWPARADE_REGISTER_COMPONENT(engine::ParticleSystem, "Engine.ParticleSystem");

}  // namespace engine
