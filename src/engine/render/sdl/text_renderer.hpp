#pragma once
// Text for the SDL backend: fonts found through fontconfig, opened with SDL_ttf, lines broken
// at the label's width (at spaces, and between any two characters of Japanese text), and each
// label's pixels kept in a texture until its text, style or box changes.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_backend.hpp"
#include "engine/render/ui/text.hpp"

namespace engine::sdl {

// The game's font family: covers Japanese, English and Spanish.
inline constexpr const char* kDefaultFontFamily = "Noto Sans CJK JP";

struct FontFile {
  std::string file;
  int index = 0;
  std::string family;  // what fontconfig found
};

// Asks fontconfig for a family; nothing when no font file at all is found. `substituted` is set
// when the family found is not the one asked for.
[[nodiscard]] std::optional<FontFile> findFont(const std::string& family, bool& substituted);

// A label's pixels stay within this (wider or taller text could never show on the canvas).
inline constexpr int kMaxLineWidth = 4096;
inline constexpr int kMaxTextHeight = 4096;

// Breaks `text` into at most maxLines lines no wider than `width` pixels (0: not wrapped, but
// cut at kMaxLineWidth); "\n" always breaks.
[[nodiscard]] std::vector<std::string> breakLines(TTF_Font* font, const std::string& text,
                                                  int width, std::size_t maxLines);

// The lines of `text` in a box of boxW × boxH pixels as draw() makes them: wrapped at boxW when
// the style wraps, and as many shown as fit boxH when it truncates (the first always shows).
[[nodiscard]] TextLayout layoutText(TTF_Font* font, const std::string& text, const TextStyle& style,
                                    int boxW, int boxH);

// The font size in pixels for a style drawn at `scale` canvas pixels per unit.
[[nodiscard]] int pixelSizeFor(const TextStyle& style, float scale);

class TextRenderer {
 public:
  // The renderer is needed only to draw; null serves layout() and hasGlyph().
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws onto the current target; true when the label had to be made anew.
  bool draw(const TextDraw& t);
  // Drops labels not drawn for a while (their objects are likely gone).
  void endFrame();

  // What draw() would lay out, with the same font; nothing when the font is missing (logged
  // with objectPath, as when drawing).
  [[nodiscard]] std::optional<TextLayout> layout(const std::string& text, const TextStyle& style,
                                                 int pixelSize, int boxW, int boxH,
                                                 const std::string& objectPath);
  // Whether the family's font has a glyph for `c`; nothing when there is no font.
  [[nodiscard]] std::optional<bool> hasGlyph(const std::string& family, char32_t c);

 private:
  struct Entry {
    std::string text;
    TextStyle style;
    int pixelSize = 0, boxW = 0, boxH = 0;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastFrame = 0;
  };

  TTF_Font* font(const std::string& family, int pixelSize, const std::string& objectPath);
  bool make(Entry& e, TTF_Font* f, const std::string& text, int boxW, int boxH);

  SDL_Renderer* renderer_;
  bool ttfReady_ = false;
  std::map<std::string, std::optional<FontFile>> families_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::unordered_map<std::uint64_t, Entry> cache_;
  std::uint64_t frame_ = 0;
};

}  // namespace engine::sdl
