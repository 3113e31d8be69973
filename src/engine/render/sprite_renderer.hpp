#pragma once
// The field's drawables: sprite renderers sorted by their sorting order, sorting groups that sort
// a whole subtree as one unit, and sprite masks that clip the sprites that ask for it.
//
// Order among the drawables of one camera (docs/rendering.md): lower sortingOrder first; at the
// same order the one farther from the camera (larger z) first; then the order of the hierarchy.

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

template <>
struct EnumNames<MaskInteraction> {
  static constexpr std::array<const char*, 3> names{"None", "VisibleInsideMask",
                                                    "VisibleOutsideMask"};
};

// The base of everything drawn among the sprites (sprite renderers, particles, the dice …).
class Renderer2D : public Component {
 public:
  int sortingOrder = 0;
  MaskInteraction maskInteraction = MaskInteraction::None;

  virtual void draw(DrawContext& context) = 0;
};

class SpriteRenderer : public Renderer2D {
 public:
  Ref<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  template <class V>
  void fields(V& v) {
    v("sprite", sprite);
    v("color", color);
    v("flipX", flipX);
    v("flipY", flipY);
    v("sortingOrder", sortingOrder);
    v("maskInteraction", maskInteraction);
  }

  void draw(DrawContext& context) override;
};

// Draws its object's subtree as one unit at sortingOrder; inside, the usual order applies.
class SortingGroup : public Component {
 public:
  int sortingOrder = 0;
  template <class V>
  void fields(V& v) {
    v("sortingOrder", sortingOrder);
  }
};

// Clips renderers whose maskInteraction asks for it to the opaque texels of `sprite` (alpha above
// alphaCutoff). A mask reaches the renderers of its own sorting group (or, outside any group,
// every renderer the camera draws); with the custom range only those whose sortingOrder lies in
// backSortingOrder … frontSortingOrder.
class SpriteMask : public Component {
 public:
  Ref<Sprite> sprite;
  float alphaCutoff = 0.2f;
  bool isCustomRangeActive = false;
  int frontSortingOrder = 0;
  int backSortingOrder = 0;

  template <class V>
  void fields(V& v) {
    v("sprite", sprite);
    v("alphaCutoff", alphaCutoff);
    v("isCustomRangeActive", isCustomRangeActive);
    v("frontSortingOrder", frontSortingOrder);
    v("backSortingOrder", backSortingOrder);
  }

  [[nodiscard]] bool affects(int order) const {
    return !isCustomRangeActive || (order >= backSortingOrder && order <= frontSortingOrder);
  }
};

}  // namespace engine
