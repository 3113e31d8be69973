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

class TextRenderer {
 public:
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws onto the current target; true when the label had to be made anew.
  bool draw(const TextDraw& t);
  // Drops labels not drawn for a while (their objects are likely gone).
  void endFrame();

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
