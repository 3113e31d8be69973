/*
 * Lends a scene's gravity and ignored layer pairs to the World's shared 2D physics world. Enabling
 * records each old value just before overwriting it, and disabling writes the records back.
 */
#include "engine/physics/physics_settings.hpp"

#include <cmath>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics2d.hpp"

namespace engine {

void Physics2DSettings::onEnable() {
  PhysicsWorld2D& physics = PhysicsWorld2D::of(world());
  const std::string where = gameObject()->path() + ": Engine.Physics2DSettings.";
  savedPairs_.clear();
  gravitySet_ = false;
  if (std::isfinite(gravity.x) && std::isfinite(gravity.y)) {
    // Must be read before setGravity, or the scene's own value would be saved as the old one.
    savedGravity_ = physics.gravity();
    physics.setGravity(gravity);
    gravitySet_ = true;
  } else {
    Log::error(where + "gravity: must be finite; the world's gravity stays as it was");
  }
  for (std::size_t i = 0; i < ignoreLayerPairs.size(); ++i) {
    const LayerPair& p = ignoreLayerPairs[i];
    if (p.a < 0 || p.a >= kLayerCount || p.b < 0 || p.b >= kLayerCount) {
      Log::error(where + "ignoreLayerPairs[" + std::to_string(i) + "]: layers are 0 … 31, not " +
                 std::to_string(p.a) + " and " + std::to_string(p.b));
      continue;
    }
    // If {1, 2} is listed twice and the layers met before, this saves true, then false; undoing
    // from the back writes false, then true.
    savedPairs_.push_back({p.a, p.b, physics.layersCollide(p.a, p.b)});
    physics.setLayersCollide(p.a, p.b, false);
  }
  applied_ = true;
}

void Physics2DSettings::onDisable() {
  if (!applied_) return;
  applied_ = false;
  // While the World goes down there is nothing left to restore for.
  auto* physics = world().tearingDown() ? nullptr : world().service<PhysicsWorld2D>();
  // The lookup uses service() rather than of(), which would make a new physics world just to
  // restore it.
  if (!physics) return;
  // Backwards, so a pair listed twice gets its first saved value.
  for (auto it = savedPairs_.rbegin(); it != savedPairs_.rend(); ++it)
    physics->setLayersCollide(it->a, it->b, it->collided);
  // After a refused gravity, savedGravity_ holds no value from this enabling and must not be
  // written.
  if (gravitySet_) physics->setGravity(savedGravity_);
  savedPairs_.clear();
}

PAWPARADE_REGISTER_COMPONENT(engine::Physics2DSettings, "Engine.Physics2DSettings");

}  // namespace engine
