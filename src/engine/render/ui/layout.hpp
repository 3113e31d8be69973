#pragma once
// Rows and columns of UI elements. A layout group places its active children one after another
// (left to right, or top to bottom) inside its rectangle less the padding, `spacing` apart, and
// aligns the row as a whole by childAlignment. Children keep their own sizes. The renderer lays
// groups out every frame before drawing; layout() does it at once.

#include "engine/core/component.hpp"
#include "engine/render/draw_context.hpp"

namespace engine {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  template <class V>
  void fields(V& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool reverseArrangement = false;

  template <class V>
  void fields(V& v) {
    v("padding", padding);
    v("spacing", spacing);
    v("childAlignment", childAlignment);
    v("reverseArrangement", reverseArrangement);
  }

  void layout();

 protected:
  [[nodiscard]] virtual bool horizontal() const = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
 protected:
  [[nodiscard]] bool horizontal() const override { return true; }
};

class VerticalLayoutGroup : public LayoutGroup {
 protected:
  [[nodiscard]] bool horizontal() const override { return false; }
};

}  // namespace engine
