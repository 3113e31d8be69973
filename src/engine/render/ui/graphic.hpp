#pragma once
// The base of the UI's visible elements (Image, Text). A graphic fills its RectTransform's
// rectangle; a canvas draws its graphics in hierarchy order.

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::white();
  // Pointer events stop at this graphic (and go to the button it belongs to).
  bool raycastTarget = true;

  void awake() override;
  [[nodiscard]] RectTransform* rectTransform() const;

  // The colour a button's state multiplies in (white when none); not saved.
  [[nodiscard]] Color stateTint() const { return stateTint_; }
  void setStateTint(Color c) { stateTint_ = c; }
  [[nodiscard]] Color drawColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
            color.a * stateTint_.a};
  }

  // Draws into `rect` (in the object's own space, context.worldMatrix() places it).
  virtual void drawUi(DrawContext& context, const Rect& rect) = 0;

 private:
  Color stateTint_ = Color::white();
};

}  // namespace engine
