/*
 * Turns text into drawn labels: a family name is resolved to a font file through fontconfig, the
 * text is broken into lines that fit a box, and the lines are rendered white into one texture per
 * owner. draw() rebuilds that texture only when the text, style, pixel size or box changes, and
 * otherwise copies it tinted. endFrame() advances the frame count by which unused textures are
 * dropped, so it belongs after each frame's draws. TextMeasurer runs the same font lookup and line
 * breaking without a renderer, so its layout agrees with what draw() would produce for the same
 * style, pixel size and box.
 */
#include "engine/render/sdl/text_renderer.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"

namespace engine::sdl {
namespace {

// Bytes of the UTF-8 character starting at s[i] (1 for a stray byte).
std::size_t charLength(const std::string& s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xE3 >> 4 is 0xE, so three bytes.
  std::size_t n = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 1;
  // A character cut short by the end of the string is clipped, so loops that add up these lengths
  // never step past the end.
  return std::min(n, s.size() - i);
}

// Keeps the payload bits of the lead byte, then appends six bits per following byte. For E3 81 82,
// n is 3, the mask 0x0F leaves 3, and the result goes 3, 0xC1, 0x3042. Following bytes are not
// checked, and a one-byte result is the raw byte value.
char32_t decode(const std::string& s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = charLength(s, i);
  if (n == 1) return c;
  char32_t cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

// Punctuation that must not start a line (。、」 and friends).
bool noLineStart(char32_t c) {
  static const char32_t kList[] = {U'、', U'。', U'，', U'．', U'」', U'』', U'）', U'！', U'？',
                                   U'ー', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ',
                                   U'ょ', U'…',  U',',  U'.',  U'!',  U'?',  U')',  U':',  U';'};
  return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

}  // namespace

// Asks fontconfig for the closest font, which may be of another family; `substituted` tells the
// caller so. Returns nothing when fontconfig cannot start or the match names no file.
std::optional<FontFile> findFont(const std::string& family, bool& substituted) {
  substituted = false;
  static const bool ready = FcInit();
  if (!ready) return std::nullopt;
  // The family goes in as a plain value: scene text is never parsed as a fontconfig pattern.
  FcPattern* pat = FcPatternCreate();
  if (!pat) return std::nullopt;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (family == kDefaultFontFamily)
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  // Both substitutions have to be applied to the pattern before FcFontMatch for the configured
  // aliases and defaults to count.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return std::nullopt;
  FontFile out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    out.file = reinterpret_cast<char*>(file);
  int index = 0;
  // A collection file holds several faces; the index picks the one to open.
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
  bool same = false;
  FcChar8* fam = nullptr;
  // A font can list several family names, for example one per language, so the request counts as
  // met if it equals any of them, ignoring case. The first is kept for the log message. These
  // strings belong to `match` and are copied before it is destroyed.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    if (i == 0) out.family = reinterpret_cast<char*>(fam);
    if (FcStrCmpIgnoreCase(fam, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) same = true;
  }
  FcPatternDestroy(match);
  if (out.file.empty()) return std::nullopt;
  substituted = !same;
  return out;
}

// How many bytes of `s` from `at` hold at most `chars` characters.
std::size_t prefixBytes(const std::string& s, std::size_t at, std::size_t chars) {
  std::size_t end = at;
  for (std::size_t k = 0; k < chars && end < s.size(); ++k) end += charLength(s, end);
  return end - at;
}

// The bytes of the longest start of s[at…] that fits `width` pixels (at least one character).
// Only a bounded start is measured: no glyph is narrower than a pixel.
std::size_t fitting(TTF_Font* f, const std::string& s, std::size_t at, int width) {
  std::string piece = s.substr(at, prefixBytes(s, at, static_cast<std::size_t>(width) + 1));
  int extent = 0, count = 0;
  if (TTF_MeasureUTF8(f, piece.c_str(), width, &extent, &count) != 0) count = 1;
  // SDL_ttf counts characters, while the callers cut by bytes.
  std::size_t cut = prefixBytes(piece, 0, static_cast<std::size_t>(std::max(count, 0)));
  // Even when nothing fits, one character is taken; a cut of zero would keep breakLines() from
  // moving forward.
  return cut == 0 ? charLength(s, at) : cut;
}

// Splits at newlines first, then breaks each paragraph to `width`; a width of 0 or less means no
// wrapping. Blank paragraphs give empty lines, so "a\n" makes two lines. Stops once `maxLines`
// lines exist.
std::vector<std::string> breakLines(TTF_Font* f, const std::string& text, int width,
                                    std::size_t maxLines) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (lines.size() < maxLines) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Without wrapping a line still stops at kMaxLineWidth: nothing wider could be shown.
    const int limit = width > 0 ? width : kMaxLineWidth;
    std::size_t pos = 0;
    do {
      std::size_t cut = pos < para.size() ? fitting(f, para, pos, limit) : 0;
      if (pos + cut >= para.size()) {
        lines.push_back(para.substr(pos));
        break;
      }
      std::size_t brk = cut;
      if (width > 0) {
        // The last place at or before the cut where a line may end.
        std::size_t best = 0;
        // With "ab cd ef" and a cut of 7 bytes, `best` becomes 3 and then 6, so the line is "ab
        // cd" and the next starts at "ef". With "日本。" cut after 本, the break before 。 is refused,
        // `best` stays 3, and 本 moves down with its full stop.
        for (std::size_t i = pos; i < pos + cut; i += charLength(para, i)) {
          char32_t c = decode(para, i);
          std::size_t next = i + charLength(para, i);
          char32_t after = next < para.size() ? decode(para, next) : 0;
          if (c == U' ' || ((breaksAnywhere(c) || breaksAnywhere(after)) && !noLineStart(after)))
            best = next - pos;
        }
        // A word longer than the line has no break place and is split at the cut itself.
        if (best > 0) brk = best;
      } else {
        lines.push_back(para.substr(pos, cut));  // the rest of an overlong line is cut off
        break;
      }
      // Spaces around a wrap are dropped on both sides: trailing ones here, leading ones of the
      // next line after `pos` advances. The final piece of a paragraph keeps its trailing spaces.
      std::string line = para.substr(pos, brk);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      pos += brk;
      while (pos < para.size() && para[pos] == ' ') ++pos;
    } while (pos < para.size() && lines.size() < maxLines);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

TextLayout layoutText(TTF_Font* f, const std::string& text, const TextStyle& style, int boxW,
                      int boxH) {
  TextLayout out;
  // At least one pixel, since the line limit below divides by it, and a small lineSpacing could
  // round to zero.
  out.lineSkip =
      std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(f) * style.lineSpacing)));
  out.lineHeight = TTF_FontHeight(f);
  // Past a few screens of text the rest could never show; keep the work and the texture small.
  const std::size_t maxLines = static_cast<std::size_t>(std::max(1, kMaxTextHeight / out.lineSkip));
  out.lines = breakLines(f, text, style.wrap ? boxW : 0, maxLines);
  out.linesShown = out.lines.size();
  if (style.truncate && boxH > 0 && !out.lines.empty()) {
    // The first line always shows, even in a box lower than the font's line.
    std::size_t fit = 1;
    // Each further line adds one skip, but the last needs its full height. With skip 20, height 24
    // and a box of 50, two lines need 44 and fit; three need 64 and do not.
    while (fit < out.lines.size() && static_cast<int>(fit) * out.lineSkip + out.lineHeight <= boxH)
      ++fit;
    // Only the count is reduced: `lines` and `widths` still cover the hidden lines, and make()
    // does the cutting.
    out.linesShown = fit;
  }
  out.widths.reserve(out.lines.size());
  for (const std::string& l : out.lines) {
    int w = 0, h = 0;
    if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) != 0) w = 0;
    out.widths.push_back(w);
  }
  return out;
}

int pixelSizeFor(const TextStyle& style, float scale) {
  // Sizes beyond this only cost memory (a label is at most a screen high).
  constexpr int kMaxPixelSize = 512;
  // A size of 14 at scale 1.5 gives 21 pixels; infinite or NaN products give 1.
  float wanted = style.fontSize * scale;
  return std::isfinite(wanted) ? std::clamp(static_cast<int>(std::lround(wanted)), 1, kMaxPixelSize)
                               : 1;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::error(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
}

// Must run while the SDL_Renderer still exists, because the cached textures belong to it. Fonts
// are closed before TTF_Quit, which pairs with the successful TTF_Init.
TextRenderer::~TextRenderer() {
  for (auto& [id, e] : cache_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfReady_) TTF_Quit();
}

// Looks up the family first, then the opened font for that family and size. Failures are stored in
// both maps as well, so a bad family or file is logged once instead of on each request. The
// returned font stays owned by `fonts_`; callers must not close it.
TTF_Font* TextRenderer::font(const std::string& familyIn, int pixelSize,
                             const std::string& objectPath) {
  if (!ttfReady_) return nullptr;
  const std::string family = familyIn.empty() ? kDefaultFontFamily : familyIn;
  auto fam = families_.find(family);
  if (fam == families_.end()) {
    bool substituted = false;
    auto found = findFont(family, substituted);
    if (!found) {
      Log::error("text on \"" + objectPath + "\": font family \"" + family +
                 "\" cannot be found; the label is not drawn");
    } else if (substituted) {
      Log::warning("text on \"" + objectPath + "\": font family \"" + family +
                   "\" is not installed; using \"" + found->family + "\" (" + found->file + ")");
    }
    fam = families_.emplace(family, found).first;
  }
  if (!fam->second) return nullptr;
  auto key = std::make_pair(family, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(fam->second->file.c_str(), pixelSize, fam->second->index);
  if (!f)
    Log::error("text on \"" + objectPath + "\": cannot open " + fam->second->file + ": " +
               TTF_GetError());
  fonts_.emplace(key, f);
  return f;
}

// Replaces the entry's texture with the laid-out text. The result says that a rebuild took place,
// not that a texture exists: text without any area leaves it null.
bool TextRenderer::make(Entry& e, TTF_Font* f, const std::string& text, int boxW, int boxH) {
  if (e.texture) SDL_DestroyTexture(e.texture);
  e.texture = nullptr;
  e.width = e.height = 0;
  TextLayout laid = layoutText(f, text, e.style, boxW, boxH);
  const int skip = laid.lineSkip, lineH = laid.lineHeight;
  std::vector<std::string> lines = std::move(laid.lines);
  lines.resize(laid.linesShown);
  if (lines.empty()) return true;
  std::vector<SDL_Surface*> rendered;
  int maxW = 0;
  for (const std::string& l : lines) {
    SDL_Surface* s =
        l.empty() ? nullptr : TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
    rendered.push_back(s);
    if (s) maxW = std::max(maxW, s->w);
  }
  // At least as wide as the box, so lines align against the box edges; a longer unwrapped line
  // widens the texture.
  int texW = std::max(maxW, boxW);
  int texH = skip * static_cast<int>(lines.size() - 1) + lineH;
  if (texW <= 0 || texH <= 0) {
    for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
    return true;
  }
  SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, texW, texH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (all) {
    SDL_FillRect(all, nullptr, 0);
    int column = static_cast<int>(e.style.alignment) % 3;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
      SDL_Surface* s = rendered[i];
      if (!s) continue;
      int x = column == 0 ? 0 : column == 1 ? (texW - s->w) / 2 : texW - s->w;
      SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
      // Copies colour and alpha unchanged. Blending onto the transparent black surface would
      // darken the glyphs' soft edges.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(s, nullptr, all, &dst);
    }
    e.texture = SDL_CreateTextureFromSurface(renderer_, all);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    e.width = texW;
    e.height = texH;
    SDL_FreeSurface(all);
  }
  for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
  return true;
}

// Draws into the upright bounding box of the four corners, so a rotated quad still gets level
// text. Returns true only when the texture was rebuilt in this call.
bool TextRenderer::draw(const TextDraw& t) {
  float x0 = t.corners[0].x, y0 = t.corners[0].y, x1 = x0, y1 = y0;
  for (const Vector2& c : t.corners) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  int boxX = static_cast<int>(std::lround(x0)), boxY = static_cast<int>(std::lround(y0));
  // Edges are rounded, not the width: 10.4 to 20.6 becomes 10 to 21, so 11 pixels. Labels that
  // share an edge therefore meet on the same pixel.
  int boxW = static_cast<int>(std::lround(x1)) - boxX,
      boxH = static_cast<int>(std::lround(y1)) - boxY;
  int pixelSize = pixelSizeFor(*t.style, t.scale);

  // One entry per owner, with the generation in the low half so that a reused index does not pick
  // up its predecessor's entry. An owner drawing two different texts in turn would rebuild on each
  // call.
  std::uint64_t key = (std::uint64_t(t.owner.index) << 32) | t.owner.generation;
  Entry& e = cache_[key];
  e.lastFrame = frame_;
  bool made = false;
  if (e.pixelSize != pixelSize || e.boxW != boxW || e.boxH != boxH || !(e.style == *t.style) ||
      e.text != t.text) {
    TTF_Font* f = font(t.style->family, pixelSize, t.objectPath ? *t.objectPath : std::string("?"));
    // The inputs are recorded even when the font is missing, so later draws with the same inputs
    // skip the lookup and draw nothing.
    e.text = std::string(t.text);
    e.style = *t.style;
    e.pixelSize = pixelSize;
    e.boxW = boxW;
    e.boxH = boxH;
    if (!f) {
      if (e.texture) SDL_DestroyTexture(e.texture);
      e.texture = nullptr;
      return false;
    }
    made = make(e, f, e.text, boxW, boxH);
  }
  if (!e.texture) return made;
  // Alignment values run row by row, three to a row: 5 is column 2, row 1, meaning right and
  // middle.
  int column = static_cast<int>(t.style->alignment) % 3,
      row = static_cast<int>(t.style->alignment) / 3;
  // Text larger than the box overhangs it: when centred, a width of 260 in a box of 200 at x 100
  // starts at 70.
  int x = column == 0 ? boxX : column == 1 ? boxX + (boxW - e.width) / 2 : boxX + boxW - e.width;
  int y = row == 0 ? boxY : row == 1 ? boxY + (boxH - e.height) / 2 : boxY + boxH - e.height;
  // The glyphs are white, so modulation gives the exact colour, and a change of colour or opacity
  // needs no rebuild.
  SDL_SetTextureColorMod(e.texture, t.color.r, t.color.g, t.color.b);
  SDL_SetTextureAlphaMod(e.texture, t.color.a);
  SDL_Rect dst{x, y, e.width, e.height};
  SDL_RenderCopy(renderer_, e.texture, nullptr, &dst);
  return made;
}

std::optional<TextLayout> TextRenderer::layout(const std::string& text, const TextStyle& style,
                                               int pixelSize, int boxW, int boxH,
                                               const std::string& objectPath) {
  TTF_Font* f = font(style.family, pixelSize, objectPath);
  if (!f) return std::nullopt;
  return layoutText(f, text, style, boxW, boxH);
}

// Nothing means the font could not be opened, which differs from false, an opened font without the
// glyph.
std::optional<bool> TextRenderer::hasGlyph(const std::string& family, char32_t c) {
  // Whether a glyph exists does not depend on the size.
  TTF_Font* f = font(family, 16, "glyph check");
  if (!f) return std::nullopt;
  return TTF_GlyphIsProvided32(f, c) != 0;
}

void TextRenderer::endFrame() {
  ++frame_;
  if (frame_ % 120 != 0) return;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Checked on every 120th frame only: an entry last drawn in frame 100 is 260 frames old at 360
    // and stays, then goes at 480.
    if (frame_ - it->second.lastFrame > 300) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::sdl

namespace engine {

// The null renderer is enough because measuring never reaches draw() or make(), the only places
// that use it.
struct TextMeasurer::Impl {
  sdl::TextRenderer renderer{nullptr};
};

TextMeasurer::TextMeasurer() : impl_(std::make_unique<Impl>()) {}
TextMeasurer::~TextMeasurer() = default;

std::optional<TextLayout> TextMeasurer::layout(const std::string& text, const TextStyle& style,
                                               int boxW, int boxH) {
  return impl_->renderer.layout(text, style, sdl::pixelSizeFor(style, 1), boxW, boxH,
                                "text measurer");
}

// Lists each missing character once, in order of first appearance. If the family resolves to a
// substitute, the substitute's glyphs are what is checked. Returns nothing as soon as the font
// proves unavailable; empty text gives an empty list without trying a font.
std::optional<std::vector<char32_t>> TextMeasurer::missingGlyphs(const std::string& text,
                                                                 const std::string& family) {
  std::vector<char32_t> missing;
  for (std::size_t i = 0; i < text.size(); i += sdl::charLength(text, i)) {
    char32_t c = sdl::decode(text, i);
    if (c == U'\n' || c == U'\r') continue;
    if (std::find(missing.begin(), missing.end(), c) != missing.end()) continue;
    std::optional<bool> has = impl_->renderer.hasGlyph(family, c);
    if (!has) return std::nullopt;
    if (!*has) missing.push_back(c);
  }
  return missing;
}

}  // namespace engine
