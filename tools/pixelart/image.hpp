// A plain RGBA picture and the few drawing operations the art files and the animal generator use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pixelart {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}

  [[nodiscard]] int width() const { return w_; }
  [[nodiscard]] int height() const { return h_; }
  [[nodiscard]] bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  // Reads outside the picture give transparent; writes outside are dropped, so shapes may overhang.
  [[nodiscard]] Rgba at(int x, int y) const { return inside(x, y) ? px_[index(x, y)] : Rgba{}; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[index(x, y)] = c;
  }
  [[nodiscard]] bool opaque(int x, int y) const { return at(x, y).a != 0; }
  [[nodiscard]] const std::vector<Rgba>& pixels() const { return px_; }

  void fill(Rgba c) { px_.assign(px_.size(), c); }
  void rect(Rgba c, int x, int y, int w, int h);
  // A filled ellipse inside the box x, y, w, h.
  void oval(Rgba c, int x, int y, int w, int h);
  // The rim (1 texel) of the ellipse inside the box.
  void ring(Rgba c, int x, int y, int w, int h);
  void line(Rgba c, int x0, int y0, int x1, int y1);
  // A filled triangle through the centres of three texels.
  void triangle(Rgba c, int x0, int y0, int x1, int y1, int x2, int y2);
  // Draws src with its top-left at x, y; transparent texels of src leave this picture as it is.
  void stamp(const Image& src, int x, int y, bool mirror = false, bool flip = false);
  [[nodiscard]] Image mirrored() const;
  [[nodiscard]] Image flipped() const;
  // Turned a quarter clockwise (the width and height swap).
  [[nodiscard]] Image turned() const;
  // Moved by dx, dy, wrapping round: a tile stays seamless (the second frame of water).
  [[nodiscard]] Image shifted(int dx, int dy) const;
  // Moves a region by dx, dy: the region is cut out (left transparent) and pasted over.
  void move(int x, int y, int w, int h, int dx, int dy);
  // Puts c on every transparent texel that touches an opaque one on a side.
  void outline(Rgba c);
  void recolor(Rgba from, Rgba to);
  // Paints every opaque texel c (a flash silhouette).
  void tint(Rgba c);
  // Sets about permille/1000 of the opaque texels of the region to c, the same ones for the same
  // seed.
  void speckle(Rgba c, int x, int y, int w, int h, int permille, std::uint32_t seed);
  [[nodiscard]] Image scaled(int factor) const;
  // The centre w×h of the picture (or the picture centred on a transparent w×h).
  [[nodiscard]] Image centred(int w, int h) const;

 private:
  [[nodiscard]] std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * w_ + x;
  }
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// The PNG file of a picture: 8-bit RGBA, no ancillary chunks, so equal pictures give equal bytes.
[[nodiscard]] std::string encodePng(const Image& img);

}  // namespace pixelart
