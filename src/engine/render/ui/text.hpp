#pragma once
// A text label: UTF-8 text in the element's rectangle, in the game's font (one family covers
// Japanese, English and Spanish), with colour, alignment, wrapping and "\n" line breaks. The
// label's pixels are made once and kept until its text or style changes.

#include <string>
#include "engine/render/enum_names.hpp"

#include "engine/render/ui/graphic.hpp"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  std::string font;  // a font family; empty for the game's font

  template <class V>
  void fields(V& v) {
    v("text", text);
    v("color", color);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("horizontalOverflow", horizontalOverflow);
    v("verticalOverflow", verticalOverflow);
    v("lineSpacing", lineSpacing);
    v("font", font);
    v("raycastTarget", raycastTarget);
  }

  void setText(std::string value) { text = std::move(value); }
  [[nodiscard]] TextStyle style() const;
  void drawUi(DrawContext& context, const Rect& rect) override;
};

template <>
struct EnumNames<HorizontalWrapMode> {
  static constexpr std::array<const char*, 2> names{"Wrap", "Overflow"};
};

template <>
struct EnumNames<VerticalWrapMode> {
  static constexpr std::array<const char*, 2> names{"Truncate", "Overflow"};
};

}  // namespace engine
