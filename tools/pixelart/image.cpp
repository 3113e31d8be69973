/*
 * Draws shapes into a grid of RGBA texels, makes transformed copies of such grids and packs a
 * finished one into PNG bytes with zlib. The shape operations clip their loops to the picture or
 * rely on set dropping what falls outside, so callers may pass boxes that overhang. Operations
 * that read neighbours or overlapping regions work from a separate copy, because writing in place
 * would change what they read next. encodePng comes last: it flattens the texels into rows,
 * compresses them and wraps the result in chunks.
 */
#include "image.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace pixelart {

void Image::rect(Rgba c, int x, int y, int w, int h) {
  for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) set(i, j, c);
}

void Image::oval(Rgba c, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // Distances are measured from texel centres, hence the 0.5 below. For a 4×4 box at 0,0 the
  // radius and centre are 2, so texel 0 lies at -0.75: the corner gives 1.125 and stays out, while
  // its neighbour gives 0.625 and is drawn.
  const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
  for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) {
      const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
      // The small allowance keeps texels that lie exactly on the ellipse from being lost to
      // rounding.
      if (dx * dx + dy * dy <= 1.0 + 1e-9) set(i, j, c);
    }
}

void Image::ring(Rgba c, int x, int y, int w, int h) {
  // The ellipse is drawn on a mask of its own, so texels already in this picture cannot be
  // mistaken for part of the shape.
  Image shape(w_, h_);
  shape.oval(Rgba{0, 0, 0, 255}, x, y, w, h);
  for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i)
      if (shape.opaque(i, j) && (!shape.opaque(i - 1, j) || !shape.opaque(i + 1, j) ||
                                 !shape.opaque(i, j - 1) || !shape.opaque(i, j + 1)))
        set(i, j, c);
}

void Image::triangle(Rgba c, int x0, int y0, int x1, int y1, int x2, int y2) {
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    // The cross product's sign tells on which side of the edge a to b the point lies, and zero
    // means on it.
    return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
  };
  for (int j = std::max(std::min({y0, y1, y2}), 0); j <= std::min(std::max({y0, y1, y2}), h_ - 1);
       ++j)
    for (int i = std::max(std::min({x0, x1, x2}), 0); i <= std::min(std::max({x0, x1, x2}), w_ - 1);
         ++i) {
      const long a = edge(x0, y0, x1, y1, i, j), b = edge(x1, y1, x2, y2, i, j),
                 d = edge(x2, y2, x0, y0, i, j);
      // Either sign is accepted, so the corners may be given in either turning direction, and
      // zeros count, so the edges are drawn too.
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) set(i, j, c);
    }
}

void Image::line(Rgba c, int x0, int y0, int x1, int y1) {
  // Bresenham's line with dy kept negative, so err balances both axes in whole numbers. From 0,0
  // to 3,1 it sets 0,0 then 1,0 then 2,1 then 3,1.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    // Both tests below use this one value, taken before err changes, so a single pass can step in
    // x and y together for a diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Image::stamp(const Image& src, int x, int y, bool mirror, bool flip) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      const Rgba c = src.at(mirror ? src.width() - 1 - i : i, flip ? src.height() - 1 - j : j);
      // Nothing is blended: a half-transparent texel replaces the one below it, alpha included.
      if (c.a) set(x + i, y + j, c);
    }
}

Image Image::mirrored() const {
  Image out(w_, h_);
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i) out.set(i, j, at(w_ - 1 - i, j));
  return out;
}

Image Image::flipped() const {
  Image out(w_, h_);
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i) out.set(i, j, at(i, h_ - 1 - j));
  return out;
}

Image Image::turned() const {
  Image out(h_, w_);
  // Rows become columns counted from the right: in a 3×2 picture the top-left texel lands at 1,0,
  // the top right of the 2×3 result.
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i) out.set(h_ - 1 - j, i, at(i, j));
  return out;
}

Image Image::shifted(int dx, int dy) const {
  Image out(w_, h_);
  // The remainder of a negative number is negative in C++, so the width or height is added and the
  // remainder taken again: -1 in a width of 16 gives 15.
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i)
      out.set(((i + dx) % w_ + w_) % w_, ((j + dy) % h_ + h_) % h_, at(i, j));
  return out;
}

void Image::move(int x, int y, int w, int h, int dx, int dy) {
  // Only the part of the region inside the picture has anything to move.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sizes must be worked out before x and y are overwritten, as they need the old corner. With
  // x = -2 and w = 5 the width left is 3.
  w = std::min(x + w, w_) - x0, h = std::min(y + h, h_) - y0, x = x0, y = y0;
  if (w <= 0 || h <= 0) return;
  // The whole region is lifted out before anything is pasted, so source and target may overlap.
  Image part(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      part.set(i, j, at(x + i, y + j));
      set(x + i, y + j, Rgba{});
    }
  stamp(part, x + dx, y + dy);
}

void Image::outline(Rgba c) {
  // Neighbours are read from the untouched copy; otherwise each new outline texel would count as
  // opaque and the outline would spread.
  Image src = *this;
  for (int j = 0; j < h_; ++j)
    for (int i = 0; i < w_; ++i)
      if (!src.opaque(i, j) && (src.opaque(i - 1, j) || src.opaque(i + 1, j) ||
                                src.opaque(i, j - 1) || src.opaque(i, j + 1)))
        set(i, j, c);
}

void Image::recolor(Rgba from, Rgba to) {
  for (auto& p : px_)
    if (p == from) p = to;
}

void Image::tint(Rgba c) {
  for (auto& p : px_)
    if (p.a) p = c;
}

void Image::speckle(Rgba c, int x, int y, int w, int h, int permille, std::uint32_t seed) {
  for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, w_); ++i) {
      // A hash of the place, so a speckle does not depend on the order anything else is drawn in.
      std::uint32_t v = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(i) * 0x85EBCA77u ^
                        static_cast<std::uint32_t>(j) * 0xC2B2AE3Du;
      v ^= v >> 15, v *= 0x2C1B3C6Du, v ^= v >> 12, v *= 0x297A2D39u, v ^= v >> 15;
      // A permille of 0 or less paints nothing, and 1000 or more paints every opaque texel in the
      // region.
      if (opaque(i, j) && static_cast<int>(v % 1000) < permille) set(i, j, c);
    }
}

Image Image::scaled(int factor) const {
  Image out(w_ * factor, h_ * factor);
  for (int j = 0; j < out.h_; ++j)
    for (int i = 0; i < out.w_; ++i) out.set(i, j, at(i / factor, j / factor));
  return out;
}

Image Image::centred(int w, int h) const {
  Image out(w, h);
  // The offset turns negative when the target is smaller, which crops: 24 into 16 gives -4, losing
  // 4 texels on each side.
  out.stamp(*this, (w - w_) / 2, (h - h_) / 2);
  return out;
}

namespace {

// Writes the highest byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void putU32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  // The length written above counts the data alone, but the checksum must cover the four type
  // letters as well.
  std::string body = std::string(type, 4) + data;
  out += body;
  putU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encodePng(const Image& img) {
  if (img.width() < 1 || img.height() < 1)
    throw std::runtime_error("cannot write an empty picture");
  std::string raw;
  raw.reserve(static_cast<std::size_t>(img.height()) * (1 + 4 * img.width()));
  for (int y = 0; y < img.height(); ++y) {
    raw.push_back(0);  // no filter: the pictures are small and flat-coloured
    for (int x = 0; x < img.width(); ++x) {
      Rgba c = img.at(x, y);
      if (c.a == 0) c = {};  // every transparent texel the same, whatever colour it came from
      raw.push_back(static_cast<char>(c.r));
      raw.push_back(static_cast<char>(c.g));
      raw.push_back(static_cast<char>(c.b));
      raw.push_back(static_cast<char>(c.a));
    }
  }
  // This is the worst-case size; compress2 replaces it with the real one, to which the buffer is
  // then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK)
    throw std::runtime_error("zlib could not compress the picture");
  packed.resize(size);

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  putU32(header, static_cast<std::uint32_t>(img.width()));
  putU32(header, static_cast<std::uint32_t>(img.height()));
  // The explicit length is needed because the text holds zero bytes, at which a plain C string
  // would end.
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace pixelart
