/*
 * Turns a label's fields into a TextStyle and hands the text to the DrawContext, with the
 * rectangle's corners taken through the world matrix; empty or fully transparent text is dropped
 * first.
 */
#include "engine/render/ui/text.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

TextStyle Text::style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.family = font;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  s.lineSpacing = lineSpacing;
  return s;
}

void Text::drawUi(DrawContext& ctx, const Rect& r) {
  if (text.empty()) return;
  Color c = drawColor();
  if (c.a <= 0) return;
  const Matrix4& m = ctx.worldMatrix();
  // Corner order is top-left, top-right, bottom-right, bottom-left; y points up here, so yMax is
  // the top edge.
  Vector3 corners[4] = {m.transformPoint({r.x, r.yMax(), 0}),
                        m.transformPoint({r.xMax(), r.yMax(), 0}),
                        m.transformPoint({r.xMax(), r.y, 0}), m.transformPoint({r.x, r.y, 0})};
  ctx.text(objectId(), text, style(), corners, c, gameObject()->path());
}

PAWPARADE_REGISTER_COMPONENT(engine::Text, "Engine.Text");

}  // namespace engine
