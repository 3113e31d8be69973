#pragma once
// A UI image: a sprite (or, without one, a plain colour) in the element's rectangle, tinted by
// colour (alpha included). Filled images show only fillAmount (0 … 1) of the picture:
//   Horizontal  fillOrigin 0 from the left, 1 from the right
//   Vertical    fillOrigin 0 from the bottom, 1 from the top
//   Radial360   fillOrigin 0 bottom, 1 right, 2 top, 3 left; clockwise unless fillClockwise is
//   false
// Sliced images keep the sprite's border at its size and stretch the middle.

#include "engine/core/object.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;

  template <class V>
  void fields(V& v) {
    v("sprite", sprite);
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("type", type);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillAmount", fillAmount);
    v("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect);
  }

  // Shown instead of `sprite` while set (a button's sprite swap uses it); not saved.
  void setOverrideSprite(Sprite* s) { overrideSprite_ = s; }
  [[nodiscard]] Sprite* activeSprite() const {
    Sprite* o = overrideSprite_.get();
    return o ? o : sprite.get();
  }

  void drawUi(DrawContext& context, const Rect& rect) override;

 private:
  void drawSliced(DrawContext& context, const Rect& rect, const Sprite& s, Color c);
  void drawFilled(DrawContext& context, const Rect& rect, const Sprite* s, Color c);
  Ref<Sprite> overrideSprite_;
};

template <>
struct EnumNames<ImageType> {
  static constexpr std::array<const char*, 3> names{"Simple", "Sliced", "Filled"};
};

template <>
struct EnumNames<FillMethod> {
  static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
};

}  // namespace engine
