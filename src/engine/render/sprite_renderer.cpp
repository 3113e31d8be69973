/*
 * Passes a component's sprite, tint and flips to the draw context, and registers the sprite
 * renderer, sorting group and mask under their engine names.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/core/fields.hpp"

namespace engine {

void SpriteRenderer::draw(DrawContext& ctx) {
  const Sprite* s = sprite.get();
  // Zero alpha would show nothing, so the call is skipped.
  if (!s || color.a <= 0) return;
  ctx.sprite(*s, ctx.worldMatrix(), color, flipX, flipY);
}

PAWPARADE_REGISTER_COMPONENT(engine::SpriteRenderer, "Engine.SpriteRenderer");
PAWPARADE_REGISTER_COMPONENT(engine::SortingGroup, "Engine.SortingGroup");
PAWPARADE_REGISTER_COMPONENT(engine::SpriteMask, "Engine.SpriteMask");

}  // namespace engine
