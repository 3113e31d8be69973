#pragma once
// A text label: UTF-8 text in the element's rectangle, in the game's font (one family covers
// Japanese, English and Spanish), with colour, alignment, wrapping and "\n" line breaks. The
// label's pixels are made once and kept until its text or style changes.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A text as the game's text renderer lays it out in a label's box.
struct TextLayout {
  std::vector<std::string> lines;  // every line the text needs, before the box cuts any off
  std::vector<int> widths;         // each line's width in pixels
  int lineSkip = 0;                // pixels from one line's top to the next (with lineSpacing)
  int lineHeight = 0;              // pixels of one line
  std::size_t linesShown = 0;      // how many of the lines the box shows
};

// Lays texts out with the text renderer's own fonts, wrapping and line limits, without drawing
// them, so that content checks see what the player sees. Fonts stay open while it lives.
class TextMeasurer {
 public:
  TextMeasurer();
  ~TextMeasurer();
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // `text` in a box of boxW × boxH canvas pixels; nothing when the style's font is missing.
  [[nodiscard]] std::optional<TextLayout> layout(const std::string& text, const TextStyle& style,
                                                 int boxW, int boxH);
  // The characters of `text` that the family's font (empty: the game's font) cannot draw, each
  // once, in order; "\n" and "\r" are line breaks, not characters. Nothing when there is no font.
  [[nodiscard]] std::optional<std::vector<char32_t>> missingGlyphs(const std::string& text,
                                                                   const std::string& family);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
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
