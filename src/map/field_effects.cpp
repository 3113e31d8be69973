/*
 * Runs short-lived field objects: a pop-up that removes itself on a timer, and a water shot that
 * cooperates with its stain effect. SetAngle gives the shot its velocity, and update keeps it
 * flying until lifeTime is used up, hides and halts it once, and from the next frame on waits for
 * the stain. The stain's stop notice comes back through DestroyThisObject, which only raises a
 * flag; the removal itself is left to update.
 */
#include "map/field_effects.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"

namespace Map {

void getAcornDisplayController::update() {
  if (gameObject()->destroyRequested()) return;
  timer -= world().time().deltaTime;
  if (timer <= 0) world().destroy(gameObject());
}

// ---- the water shot --------------------------------------------------------------------------

void WaterSplashController::SetAngle(engine::Vector2 newVelocity) {
  // A zero-length direction that was normalised by plain division arrives here as 0/0, and such a
  // value would spread into the body's velocity.
  if (!std::isfinite(newVelocity.x) || !std::isfinite(newVelocity.y)) {
    engine::Log::error(gameObject()->path() + ": Map.WaterSplashController.SetAngle: direction " +
                       fmt::format("({}, {})", newVelocity.x, newVelocity.y) +
                       " is not a number; the shot stays still");
    velocity = {};
    return;
  }
  // The length is not normalised here: (0, 1) at speed 300 gives (0, 300), while (0, 2) would fly
  // twice as fast.
  velocity = newVelocity * speed;
}

void WaterSplashController::DestroyThisObject() {
  // A stain that ends early does not cut the flight short, because update reads this flag only
  // after lifeTime has run out and the shot is hidden.
  particleEnd = true;
}

void WaterSplashController::update() {
  if (gameObject()->destroyRequested()) return;
  engine::Rigidbody2D* body = thisRigid.get();
  if (body) body->setVelocity(velocity);
  if (lifeTime > 0) {
    lifeTime -= world().time().deltaTime;
    return;
  }
  if (!clear) {
    clear = true;
    velocity = {};
    if (body) body->setVelocity({});
    if (engine::SpriteRenderer* sprite = thisSprite.get()) sprite->color.a = 0;
    // A looping stain never ends by itself; the shot is gone, so let it finish.
    if (engine::ParticleSystem* stain = stainParticle.get();
        stain && stain->looping && stain->isEmitting())
      stain->stop();
    return;
  }
  // No stain, or one that is no longer running, has nothing left to report.
  engine::ParticleSystem* stain = stainParticle.get();
  // Asking the effect itself as well means the shot also goes when no stop notice reaches it.
  if (particleEnd || !stain || stain->isStopped()) world().destroy(gameObject());
}

void WaterSplashController::onTriggerEnter2D(engine::Collider2D& other) {
  if (hit || !other.compareTag("Ship")) return;
  // The first contact with a ship ends the stain's emission, but the shot flies on until its
  // lifeTime is over.
  hit = true;
  if (engine::ParticleSystem* stain = stainParticle.get()) stain->stop();
}

void StainController::onParticleSystemStopped() {
  engine::Log::debug(gameObject()->path() + ": the stain effect has stopped");
  if (WaterSplashController* shot = water.get())
    shot->DestroyThisObject();
  else
    engine::Log::error(gameObject()->path() +
                       ": Map.StainController.water is not set; no shot to release");
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::getAcornDisplayController, "Map.getAcornDisplayController");
PAWPARADE_REGISTER_COMPONENT(Map::WaterSplashController, "Map.WaterSplashController");
PAWPARADE_REGISTER_COMPONENT(Map::StainController, "Map.StainController");
