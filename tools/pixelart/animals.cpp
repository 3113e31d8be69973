/*
 * Draws small animal pictures from nothing but an id and a seed. genesFor hashes the two into one
 * Genes value, and facePicture, bodyPicture and walkFrame paint that same value at their own
 * sizes, so an animal keeps its coat and features in all its pictures. Painting runs from back to
 * front: the larger shapes are filled flat on a Part, shaded there and stamped on the picture,
 * small details go straight on top, and the outline comes last. No state outlives a call, so equal
 * arguments give equal pictures.
 */
#include "animals.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace pixelart {

namespace {

// Each cast keeps the low eight bits of the shifted value, so 0xe8913f becomes red 232, green 145
// and blue 63. Alpha is fixed at 255, so a colour made here is opaque.
constexpr Rgba hex(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v), 255};
}

// The tones of one coat. Shapes are first filled with base, which Part::shade then looks for and
// replaces with dark or light in places.
struct Fur {
  Rgba outline, dark, base, light, belly;
};

// Soft, warm coats; the outline is a deep tone of the coat rather than black.
const std::array<Fur, 16> kFurs = {{
    {hex(0x5a2e1a), hex(0xc0692c), hex(0xe8913f), hex(0xf7b56a), hex(0xfbe3c0)},  // ginger
    {hex(0x3f2616), hex(0x8a5a34), hex(0xb07a48), hex(0xd09e6a), hex(0xecd4ae)},  // brown
    {hex(0x6a4a2a), hex(0xd0a670), hex(0xecce96), hex(0xfae6bc), hex(0xfff8e6)},  // cream
    {hex(0x2e3038), hex(0x7a7c88), hex(0xa4a6b0), hex(0xc8cad2), hex(0xeceef2)},  // grey
    {hex(0x4a4658), hex(0xc4c4d4), hex(0xe6e6ee), hex(0xfafaff), hex(0xfff0f2)},  // snow
    {hex(0x16121c), hex(0x2e2a36), hex(0x4a4452), hex(0x6c6476), hex(0xc8c0cc)},  // soot
    {hex(0x5e3a10), hex(0xc89028), hex(0xe8b840), hex(0xf8d870), hex(0xfff0c0)},  // golden
    {hex(0x6a2a3a), hex(0xd88898), hex(0xf0aab8), hex(0xfcccd6), hex(0xfff0f2)},  // blossom
    {hex(0x2a3448), hex(0x5e7290), hex(0x8aa0bc), hex(0xb4c6dc), hex(0xe6eef6)},  // slate
    {hex(0x2a1410), hex(0x5a3020), hex(0x7a4630), hex(0x9a6448), hex(0xd8b898)},  // cocoa
    {hex(0x6a5030), hex(0xbc9c6c), hex(0xdcc090), hex(0xeedcb0), hex(0xfff6e0)},  // sand
    {hex(0x4a1a10), hex(0xb04a24), hex(0xd8683a), hex(0xf0905a), hex(0xfff0e0)},  // fox
    {hex(0x1e4a3a), hex(0x4a9a78), hex(0x70c09a), hex(0xa0e0c0), hex(0xf0fff6)},  // mint
    {hex(0x1e3a6a), hex(0x4a7ac8), hex(0x70a0e8), hex(0xa0c8f8), hex(0xf0f8ff)},  // sky
    {hex(0x3a2a5a), hex(0x8a70b8), hex(0xaa90d8), hex(0xccb8f0), hex(0xf4eeff)},  // lilac
    {hex(0x6a5010), hex(0xd8b020), hex(0xf0d040), hex(0xfff080), hex(0xfffce0)},  // lemon
}};

// Face and beak colours shared by all coats. They are painted straight on the picture, not through
// a Part, so they stay flat.
const Rgba kEye = hex(0x2a1a18), kShine = hex(0xffffff), kBlush = hex(0xf29aa0),
           kPink = hex(0xe98a9a);
const Rgba kBeak = hex(0xf0a040), kBeakDark = hex(0xb86a20);

// genesFor casts plain numbers to these enums, so the order of the names and their count decide
// what an id looks like. A new or moved name changes existing animals and needs a matching range
// in the roll.
enum class Shape { Round, Tall, Long, Bird };
enum class Ears { Pointy, Round, Long, Floppy, None };
enum class Tail { None, Short, Long, Fluffy, Curl };
enum class Pattern { None, Spots, Stripes, Patch, Socks, Cap };
enum class Eyes { Dot, Shine, Happy, Big };
enum class View { Front, Back, Side };

// All the choices for one animal, made once in genesFor. The drawing code only reads them and
// rolls nothing itself.
struct Genes {
  Shape shape;
  Fur fur;
  Rgba mark;  // the pattern's colour
  Ears ears;
  Tail tail;
  Pattern pattern;
  Eyes eyes;
  bool belly, blush;
};

// The SplitMix64 step: it spreads a small change of the input over all 64 bits and relies on
// unsigned wrap-around. The addition comes first because the shifts and products alone would map 0
// to 0.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A repeatable source of numbers: each call replaces the state by its mixed value and returns a
// number from 0 to n - 1. n must be above 0, since it is the divisor.
struct Dice {
  std::uint64_t state;
  int operator()(int n) {
    return static_cast<int>((state = mix(state)) % static_cast<std::uint64_t>(n));
  }
};

// The rolls are taken in a fixed order, so a roll added in the middle changes every feature rolled
// after it. Both branches for ears and tail use two rolls, which keeps the later ones in step for
// all shapes. The id must not be negative, or the remainder could index outside kFurs.
Genes genesFor(int id, std::uint64_t seed) {
  Dice roll{mix(seed) ^ static_cast<std::uint64_t>(id) * 0xD6E8FEB86659FD93ull};
  Genes g{};
  // Shape and coat follow the id so that near ids differ; the rest is rolled.
  g.shape = static_cast<Shape>(id % 4);
  // Neighbouring ids get different coats; an id 16 further on gets the next coat along.
  const int fur =
      (id * 7 + id / 16 + static_cast<int>(seed % kFurs.size())) % static_cast<int>(kFurs.size());
  // Multiplying by 7, which shares no factor with 16, gives ids 0 to 15 sixteen different coats.
  // With seed 1, id 5 takes (35 + 0 + 1) % 16 = 4, snow, and id 21 takes (147 + 1 + 1) % 16 = 5,
  // soot.
  g.fur = kFurs[static_cast<std::size_t>(fur)];
  g.mark = roll(2) ? g.fur.dark : g.fur.outline;
  if (g.shape == Shape::Bird) {
    g.ears = roll(2) ? Ears::None : Ears::Pointy;  // a crest, on a bird
    g.tail = roll(2) ? Tail::Fluffy : Tail::Short;
  } else {
    // Four outcomes cover Pointy to Floppy and leave out Ears::None, so only a bird can go without
    // ears.
    g.ears = static_cast<Ears>(roll(4));
    g.tail = static_cast<Tail>(roll(5));
  }
  g.pattern = static_cast<Pattern>(roll(6));
  g.eyes = static_cast<Eyes>(roll(4));
  // Two of the three outcomes give a pale belly; a blush below comes up on one of two.
  g.belly = roll(3) != 0;
  g.blush = roll(2) != 0;
  return g;
}

// A layer drawn in one flat colour, then shaded as a lit ball: light from the upper left.
class Part {
 public:
  Part(int w, int h) : img_(w, h) {}
  Image& img() { return img_; }

  // Finds the box around the opaque texels, treats it as a ball and recolours by position on it.
  // Only texels in the base tone change, so marks painted on the Part beforehand come through as
  // they are.
  void shade(const Fur& f) {
    int x0 = img_.width(), y0 = img_.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x)
        if (img_.opaque(x, y))
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // With no opaque texel x1 is still -1. This happens for ears of kind None or Floppy, whose
    // Part is left empty.
    if (x1 < 0) return;
    // The + 1 counts the full width of the last texel: a box from column 4 to 7 has its centre at
    // 6 and radius 2, so the texel centres run from -0.75 to 0.75.
    const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0;
    const double rx = std::max(1.0, (x1 - x0 + 1) / 2.0), ry = std::max(1.0, (y1 - y0 + 1) / 2.0);
    Image out = img_;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (!img_.opaque(x, y) || !(img_.at(x, y) == f.base)) continue;
        const double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
        // A rim texel has an open neighbour below or to the lower right. Those coordinates can lie
        // outside the picture, so opaque has to accept them.
        const bool rim = !img_.opaque(x, y + 1) || !img_.opaque(x + 1, y + 1);
        // Shadow grows downward and a little to the right: straight below the centre, ny 0.9 gives
        // 0.72 and turns dark, while 0.7 gives 0.56 and turns dark only on the rim. The light tone
        // needs the opposite corner, as nx and ny of -0.5 give 0.65, and it skips texels open
        // above or to the left, which leaves a base edge round the highlight.
        if (nx * 0.35 + ny * 0.8 > 0.62 || (rim && ny > 0.3))
          out.set(x, y, f.dark);
        else if (nx * -0.55 + ny * -0.75 > 0.55 && img_.opaque(x, y - 1) && img_.opaque(x - 1, y))
          out.set(x, y, f.light);
      }
    img_ = std::move(out);
  }

 private:
  Image img_;
};

// Fills the texels whose centre, at + 0.5, lies inside the ellipse. The loops may run past the
// picture, as with the shoulders in facePicture, so set is also called with coordinates outside
// it.
void oval(Image& img, Rgba c, double cx, double cy, double rx, double ry) {
  // Radii are computed from body sizes; one that reaches zero draws nothing instead of being
  // divided by.
  if (rx <= 0 || ry <= 0) return;
  for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry));
       ++y)
    for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx));
         ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) img.set(x, y, c);
    }
}

// Tests every texel centre in the bounding box against the three edges, so corners may be
// fractions and may come in either turning order.
void triangle(Image& img, Rgba c, double ax, double ay, double bx, double by, double qx,
              double qy) {
  // Twice the signed area of the edge and the point: the sign tells the side. For corners (0,0),
  // (4,0), (0,4) the point (0.5,0.5) gives 2, 12 and 2, all on one side and so inside, while
  // (3.5,3.5) gives -12 for the second edge and 14 for the first, so it is outside.
  auto edge = [](double x0, double y0, double x1, double y1, double px, double py) {
    return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  };
  const int xa = static_cast<int>(std::floor(std::min(ax, std::min(bx, qx))));
  const int xb = static_cast<int>(std::ceil(std::max(ax, std::max(bx, qx))));
  const int ya = static_cast<int>(std::floor(std::min(ay, std::min(by, qy))));
  const int yb = static_cast<int>(std::ceil(std::max(ay, std::max(by, qy))));
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, qx, qy, px, py),
                   e2 = edge(qx, qy, ax, ay, px, py);
      if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) img.set(x, y, c);
    }
}

// Shading happens on the Part alone, before the stamp, so it cannot touch what is already painted.
// The offset is 0, so a Part has to be made in the size of the picture it goes on.
void layer(Image& into, Part& part, const Fur& f) {
  part.shade(f);
  into.stamp(part.img(), 0, 0);
}

// Rounds to the nearest texel with halves away from zero, so 2.5 becomes 3 and -0.5 becomes -1.
int px(double v) {
  return static_cast<int>(std::lround(v));
}

// A head: ears, skull, muzzle or beak, markings and a face (front and side views).
void head(Image& img, const Genes& g, View view, double cx, double cy, double rx, double ry,
          int detail) {
  // Paint order matters here: ears, skull, hanging ears, markings, muzzle, eyes, nose. The detail
  // level is 0 for the 16×16 sprites, 1 for the body picture and 2 for the face; at 0 the ear
  // insides, stripes, head spots and blush are left out because there are too few texels for them.
  const Fur& f = g.fur;
  const int w = img.width(), h = img.height();
  const bool side = view == View::Side, front = view == View::Front;
  const bool bird = g.shape == Shape::Bird;
  // Ears behind the skull.
  Part ears(w, h);
  for (int s : {-1, 1}) {
    // s is the side, -1 for left and 1 for right. The side view looks to the right and keeps one
    // ear, and further down one eye.
    if (side && s < 0) continue;
    const double ex = side ? cx - rx * 0.15 : cx + s * rx * 0.62;
    switch (g.ears) {
      case Ears::Pointy:
        // The crest does not use s or ex, so both passes of a front or back view paint the same
        // triangle.
        if (bird)
          triangle(ears.img(), f.base, cx - rx * 0.2 + (side ? -rx * 0.4 : 0), cy - ry * 0.7,
                   cx + rx * 0.25, cy - ry * 0.8, cx - rx * 0.1 + (side ? -rx * 0.5 : 0),
                   cy - ry * 1.45);
        else
          triangle(ears.img(), f.base, ex - rx * 0.42, cy - ry * 0.35, ex + rx * 0.38,
                   cy - ry * 0.55, ex + s * rx * 0.12, cy - ry * 1.45);
        break;
      case Ears::Round:
        oval(ears.img(), f.base, ex + s * rx * 0.08, cy - ry * 0.78, rx * 0.36, ry * 0.36);
        break;
      case Ears::Long:
        oval(ears.img(), f.base, ex - s * rx * 0.16, cy - ry * 1.25, rx * 0.24, ry * 0.75);
        break;
      // Floppy ears are left out here because they hang over the skull and are painted after it.
      default:
        break;
    }
  }
  if (!bird || g.ears != Ears::None) layer(img, ears, f);
  // The skull comes later and covers the lower end of the pink, just as it covers the roots of the
  // ears.
  if (detail > 0 && front && !bird) {  // the inside of the ears
    for (int s : {-1, 1}) {
      const double ex = cx + s * rx * 0.62;
      if (g.ears == Ears::Pointy)
        triangle(img, kPink, ex - rx * 0.2, cy - ry * 0.6, ex + rx * 0.16, cy - ry * 0.68,
                 ex + s * rx * 0.1, cy - ry * 1.15);
      if (g.ears == Ears::Long)
        oval(img, kPink, ex - s * rx * 0.16, cy - ry * 1.2, rx * 0.09, ry * 0.5);
      if (g.ears == Ears::Round)
        oval(img, kPink, ex + s * rx * 0.08, cy - ry * 0.78, rx * 0.16, ry * 0.16);
    }
  }
  // The skull, with a muzzle that sticks out in the side view.
  Part skull(w, h);
  oval(skull.img(), f.base, cx, cy, rx, ry);
  // The muzzle shares the skull's Part so that the two are shaded as one shape, with no seam
  // between them.
  if (side && !bird) oval(skull.img(), f.base, cx + rx * 0.7, cy + ry * 0.3, rx * 0.45, ry * 0.45);
  if (g.pattern == Pattern::Cap || view == View::Back) {
    Image& s = skull.img();
    // The cap is coloured before shading, so it keeps the flat mark colour. It is the one pattern
    // a head shows from behind, because the others come after the return for the back view.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s.opaque(x, y) && y < cy - ry * 0.35 && g.pattern == Pattern::Cap) s.set(x, y, g.mark);
  }
  layer(img, skull, f);
  if (g.ears == Ears::Floppy && !bird) {
    Part flop(w, h);
    for (int s : {-1, 1}) {
      if (side && s < 0) continue;
      const double ex = side ? cx - rx * 0.25 : cx + s * rx * 0.9;
      // These are filled with the dark tone and stamped without shading, which sets them off
      // against the base-coloured skull.
      oval(flop.img(), f.dark, ex, cy - ry * 0.05, rx * 0.3, ry * 0.65);
    }
    img.stamp(flop.img(), 0, 0);
  }
  if (view == View::Back) return;

  const double eyeY = cy + ry * 0.05;
  const double eyeDX = rx * 0.45;
  // Markings first, so the face sits on top of them.
  if (g.pattern == Pattern::Stripes && detail > 0)
    for (int k = -1; k <= 1; ++k) {
      // With a centre of 12 and a radius of 8 the three stripes land on columns 10, 12 and 14. The
      // side view moves them toward the brow.
      const int x = px(cx + k * rx * 0.28 + (side ? rx * 0.2 : 0));
      img.line(g.mark, x, px(cy - ry * 0.92), x, px(cy - ry * 0.6));
    }
  // The patch lies under the left eye in the front view and under the visible eye in the side
  // view; the eye is painted over it.
  if (g.pattern == Pattern::Patch)
    oval(img, g.mark, cx + (side ? eyeDX : -eyeDX), eyeY, rx * 0.32, ry * 0.32);
  if (g.pattern == Pattern::Spots && detail > 0) {
    img.set(px(cx + rx * 0.55), px(cy - ry * 0.5), g.mark);
    img.set(px(cx - rx * 0.35), px(cy - ry * 0.65), g.mark);
  }
  // Muzzle or beak.
  const double mx = side ? cx + rx * 0.75 : cx;
  if (bird) {
    if (side)
      triangle(img, kBeak, cx + rx * 0.8, cy - ry * 0.05, cx + rx * 0.8, cy + ry * 0.45,
               cx + rx * 1.45, cy + ry * 0.2);
    else {
      triangle(img, kBeak, cx - rx * 0.3, cy + ry * 0.2, cx + rx * 0.3, cy + ry * 0.2, cx,
               cy + ry * 0.7);
      if (detail > 0) img.set(px(cx - 0.5), px(cy + ry * 0.5), kBeakDark);
    }
  } else if (g.belly || g.shape == Shape::Long) {
    // A Long animal gets the pale muzzle even when it has no pale belly.
    oval(img, f.belly, mx, cy + ry * 0.45, rx * (side ? 0.4 : 0.5), ry * 0.38);
  }
  // Eyes.
  for (int s : {-1, 1}) {
    if (side && s < 0) continue;
    // The - 0.5 turns a position into the index of a texel, whose centre lies half a texel further
    // on.
    const int ex = px(side ? cx + eyeDX - 0.5 : cx + s * eyeDX - 0.5);
    const int ey = px(eyeY - 0.5);
    // With one texel per eye, Dot, Shine and Happy look the same; only Big stands out, being two
    // texels tall.
    if (detail == 0) {
      img.set(ex, ey, kEye);
      if (g.eyes == Eyes::Big) img.set(ex, ey - 1, kEye);
      continue;
    }
    switch (g.eyes) {
      case Eyes::Dot:
        img.rect(kEye, ex, ey, 1, 2);
        // The second column is added on the outer side of each eye, so the pair stays symmetric.
        if (detail == 2) img.rect(kEye, ex - (s < 0 ? 1 : 0), ey, 2, 2);
        break;
      case Eyes::Shine:
        // s > 0 counts as 1, so the left eye fills columns ex - 1 and ex and the right one ex and
        // ex + 1. The shine sits in the upper left of both, to agree with the light in
        // Part::shade.
        img.rect(kEye, ex - 1 + (s > 0), ey - 1, 2, 3);
        img.set(ex - 1 + (s > 0), ey - 1, kShine);
        break;
      case Eyes::Happy:  // closed, smiling eyes
        img.set(ex - 1, ey + 1, kEye);
        img.set(ex, ey, kEye);
        img.set(ex + 1, ey + 1, kEye);
        break;
      case Eyes::Big:
        img.rect(kEye, ex - 1, ey - 1, 3, 3);
        img.set(ex - 1, ey - 1, kShine);
        if (detail == 2) img.set(ex + 1, ey + 1, f.dark);
        break;
    }
  }
  if (g.blush && detail > 0 && !side)
    for (int s : {-1, 1}) img.rect(kBlush, px(cx + s * rx * 0.72 - 1), px(cy + ry * 0.38), 2, 1);
  // Nose and mouth.
  if (!bird) {
    const int nx = px(side ? cx + rx * 1.05 : cx - 0.5), ny = px(cy + ry * 0.3);
    // Coats with much red and limited green, such as ginger with 232 and 145, are close to kPink
    // itself, so their nose takes the outline tone to stay visible.
    const Rgba nose = (g.fur.base.r > 200 && g.fur.base.g < 190) ? f.outline : kPink;
    if (detail == 0) {
      img.set(nx, ny, f.outline);
    } else if (side) {
      img.set(nx, ny, nose);
      img.set(nx - 1, ny + 2, f.outline);
    } else {
      img.rect(nose, nx, ny, detail == 2 ? 2 : 1, 1);
      if (detail == 2) {
        img.set(nx, ny + 1, f.outline);
        img.set(nx + 1, ny + 1, f.outline);
        img.set(nx - 1, ny + 2, f.outline);
        img.set(nx + 2, ny + 2, f.outline);
      } else {
        img.set(nx, ny + 1, f.outline);
      }
    }
  }
}

// bx and by give the root, size scales all lengths, and dir is 1 for a tail to the right and -1
// for one to the left.
void tail(Image& img, const Genes& g, double bx, double by, double size, int dir) {
  const Fur& f = g.fur;
  Part t(img.width(), img.height());
  switch (g.tail) {
    case Tail::None:
      return;
    case Tail::Short:
      oval(t.img(), f.base, bx, by, size * 0.35, size * 0.35);
      break;
    case Tail::Long:
      // Six ovals move on evenly but rise with the square of k, which bends the tail upward. At
      // size 8 the second is 1.44 across and about 0.35 up, the last 7.2 across and 8.8 up.
      for (int k = 0; k < 6; ++k)
        oval(t.img(), f.base, bx + dir * size * 0.18 * k, by - size * 0.22 * k * k / 5, size * 0.2,
             size * 0.2);
      break;
    case Tail::Fluffy:
      oval(t.img(), f.base, bx + dir * size * 0.45, by - size * 0.55, size * 0.42, size * 0.7);
      break;
    case Tail::Curl:
      oval(t.img(), f.base, bx + dir * size * 0.5, by - size * 0.5, size * 0.45, size * 0.45);
      // Painting the middle with the empty colour opens the ring of the curl. It must follow the
      // larger oval.
      oval(t.img(), Rgba{}, bx + dir * size * 0.5, by - size * 0.5, size * 0.18, size * 0.18);
      break;
  }
  // Finds the outermost column in the tail's direction, then marks the texels near it. At size 8
  // the reach is px(1.2) = 1, so the tip is two columns wide. This comes before layer so that
  // shading leaves the mark alone.
  if (g.pattern == Pattern::Stripes || g.pattern == Pattern::Socks) {  // a tipped tail
    Image& s = t.img();
    int far = dir > 0 ? 0 : s.width();
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        if (s.opaque(x, y)) far = dir > 0 ? std::max(far, x) : std::min(far, x);
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x)
        if (s.opaque(x, y) && std::abs(x - far) <= std::max(1, px(size * 0.15)))
          s.set(x, y, g.mark);
  }
  layer(img, t, f);
}

// A negative bob lifts the animal. walkFrame applies it to head, body and tail but not to the
// feet, which keep their place on the ground.
struct Pose {
  double bob = 0;  // texels the head and body sink
  int step = 0;    // -1, 0 or 1: which foot is forward
};

// The full body seen from the front, sitting: the battle picture.
Image bodyPicture(const Genes& g) {
  Image img(kBodySide, kBodySide);
  const Fur& f = g.fur;
  // All four shapes replace these radii and centres. In each of them the head reaches below the
  // top of the body, for Round 11.5 + 7.5 = 19 against 23 - 7 = 16, so no gap opens at the neck;
  // keep that overlap when changing numbers.
  double brx = 8, bry = 7.5, bcy = 22, hrx = 7.5, hry = 6.5, hcy = 11.5;
  switch (g.shape) {
    case Shape::Round:
      brx = 8.5, bry = 7, bcy = 23, hrx = 8.5, hry = 7.5, hcy = 11.5;
      break;
    case Shape::Tall:
      brx = 6.5, bry = 8.5, bcy = 21.5, hrx = 6.5, hry = 6, hcy = 9.5;
      break;
    case Shape::Long:
      brx = 9.5, bry = 6.5, bcy = 23.5, hrx = 7.5, hry = 6.5, hcy = 12.5;
      break;
    case Shape::Bird:
      brx = 8, bry = 8.5, bcy = 20.5, hrx = 6.5, hry = 6, hcy = 10;
      break;
  }
  tail(img, g, 16 + brx * 0.7, bcy + bry * 0.4, 8, 1);
  Part body(kBodySide, kBodySide);
  oval(body.img(), f.base, 16, bcy, brx, bry);
  // Wings go on the body's own Part, so the two share one shading. The dark line added after the
  // stamp separates them again.
  if (g.shape == Shape::Bird)
    for (int s : {-1, 1}) oval(body.img(), f.base, 16 + s * brx * 0.85, bcy - 1, 2.5, 5);
  layer(img, body, f);
  if (g.shape == Shape::Bird)
    for (int s : {-1, 1})
      img.line(f.dark, px(16 + s * brx * 0.85), px(bcy - 4), px(16 + s * brx * 0.95), px(bcy + 3));
  if (g.belly || g.shape == Shape::Bird) oval(img, f.belly, 16, bcy + 1.5, brx * 0.55, bry * 0.6);
  if (g.pattern == Pattern::Spots) {
    img.rect(g.mark, px(16 - brx * 0.7), px(bcy - 2), 2, 2);
    img.rect(g.mark, px(16 + brx * 0.45), px(bcy + 1), 2, 2);
  }
  if (g.pattern == Pattern::Stripes)
    for (int k = 0; k < 2; ++k) {
      img.line(g.mark, px(16 - brx + 1), px(bcy - 2 + 3 * k), px(16 - brx + 3),
               px(bcy - 2 + 3 * k));
      img.line(g.mark, px(16 + brx - 3), px(bcy - 2 + 3 * k), px(16 + brx - 1),
               px(bcy - 2 + 3 * k));
    }
  // Paws or feet.
  const Rgba paw =
      g.shape == Shape::Bird ? kBeak : (g.pattern == Pattern::Socks ? f.belly : f.base);
  // The lowest row of the feet is 30 for all shapes: the paws are centred at 29.5, and a bird's
  // toes land on px(20.5 + 8.5 + 1). Row 31 stays free below them.
  for (int s : {-1, 1}) {
    if (g.shape == Shape::Bird) {
      img.rect(kBeak, px(16 + s * 3.5 - 1), px(bcy + bry - 0.5), 2, 2);
      img.rect(kBeak, px(16 + s * 3.5 - 2), px(bcy + bry + 1), 4, 1);
    } else {
      oval(img, paw, 16 + s * 4, bcy + bry - 0.5, 2.6, 2);
      img.set(px(16 + s * 4 - 0.5), px(bcy + bry + 0.5), f.dark);
    }
    if (g.shape != Shape::Bird)
      oval(img, paw, 16 + s * brx * 0.45, bcy - 0.5, 1.6, 2);  // front paws
  }
  head(img, g, View::Front, 16, hcy, hrx, hry, 1);
  // The outline follows the finished silhouette, so anything painted after it would lie outside or
  // on top of it.
  img.outline(f.outline);
  return img;
}

// Head and shoulders, looking at the viewer.
Image facePicture(const Genes& g) {
  Image img(kFaceSide, kFaceSide);
  const Fur& f = g.fur;
  Part shoulders(kFaceSide, kFaceSide);
  oval(shoulders.img(), f.base, 12, 24, 9, 6);
  layer(img, shoulders, f);
  if (g.belly || g.shape == Shape::Bird) oval(img, f.belly, 12, 24.5, 4.5, 4);
  double rx = 8, ry = 7, cy = 12;
  if (g.shape == Shape::Tall) rx = 7, ry = 7, cy = 12.5;
  if (g.shape == Shape::Long) rx = 8.5, ry = 6.5, cy = 12.5;
  if (g.shape == Shape::Bird) rx = 7.5, ry = 7.5, cy = 11.5;
  // Long ears reach two head radii above the centre. For the default head that is 12 - 14 = -2,
  // above the picture; the change makes it 13.5 - 13 = 0.5, which fits. It adjusts the values set
  // per shape, so it has to come after them.
  if (g.ears == Ears::Long) cy += 1.5, ry -= 0.5;
  head(img, g, View::Front, 12, cy, rx, ry, 2);
  img.outline(f.outline);
  return img;
}

// The 16×16 field sprite, in one of four views.
Image walkFrame(const Genes& g, View view, bool mirror, const Pose& pose) {
  Image img(16, 16);
  const Fur& f = g.fur;
  const bool bird = g.shape == Shape::Bird;
  const double bob = pose.bob;
  double hrx = 4.5, hry = 4, hcy = 5.5, brx = 3.8, bry = 3, bcy = 11;
  if (g.shape == Shape::Round) hrx = 5, hry = 4.5;
  if (g.shape == Shape::Tall) hry = 4, hcy = 5, bry = 3.5;
  if (g.shape == Shape::Long && view == View::Side) brx = 5;
  if (g.ears == Ears::Long) hcy += 1;
  const Rgba paw = bird ? kBeak : (g.pattern == Pattern::Socks ? f.belly : f.dark);
  if (view == View::Side) {
    // The body sits left of the middle and the head right of it, so the animal faces right, with
    // its tail going off to the left.
    const double bx = 7, hx = 9.5;
    tail(img, g, bx - brx + 0.5, bcy + bob - 0.5, 4, -1);
    // Legs: back pair and front pair, swapping on each step.
    for (int k : {0, 1}) {
      const int lx = px(bx - brx * 0.6 + k * brx * 1.1);
      // k 0 is the back pair and k 1 the front pair. Step 1 lifts the back pair by a row and moves
      // the front pair one column left; step -1 swaps the roles, and step 0 leaves both standing.
      const int lift = (pose.step != 0 && (k == 0) == (pose.step > 0)) ? 1 : 0;
      img.rect(paw, lx - (pose.step * (k ? 1 : -1) > 0 ? 1 : 0), 13 - lift, 2, 2);
    }
    Part body(16, 16);
    oval(body.img(), f.base, bx, bcy + bob, brx, bry);
    layer(img, body, f);
    if (g.belly) oval(img, f.belly, bx + 1, bcy + bob + 1.5, brx * 0.6, 1.2);
    head(img, g, View::Side, hx, hcy + bob, hrx - 0.5, hry, 0);
  } else {
    const bool back = view == View::Back;
    // From behind the tail is painted before legs and body, which then cover its root.
    if (back) tail(img, g, 8.5, bcy + 1 + bob, 3.5, 1);
    for (int s : {-1, 1}) {
      const int lift = (pose.step != 0 && s == pose.step) ? 1 : 0;
      img.rect(paw, px(8 + s * 2.2 - 1), 13 - lift, 2, 2);
    }
    Part body(16, 16);
    oval(body.img(), f.base, 8, bcy + bob, brx, bry);
    if (bird)
      for (int s : {-1, 1}) oval(body.img(), f.base, 8 + s * brx, bcy + bob - 0.5, 1.2, 2.2);
    layer(img, body, f);
    if (!back && (g.belly || bird)) oval(img, f.belly, 8, bcy + bob + 1, 2, 1.6);
    head(img, g, back ? View::Back : View::Front, 8, hcy + bob, hrx, hry, 0);
    // Only a fluffy tail shows from the front, and it is painted last, over the body.
    if (!back && g.tail == Tail::Fluffy) tail(img, g, 11.5, bcy + bob, 2.5, 1);
  }
  img.outline(f.outline);
  // The left view is the finished right view turned over, so its highlights are turned over with
  // it.
  return mirror ? img.mirrored() : img;
}

}  // namespace

AnimalArt generateAnimal(int id, std::uint64_t seed) {
  const Genes g = genesFor(id, seed);
  AnimalArt art{facePicture(g), bodyPicture(g), {}};
  struct Dir {
    const char* name;
    View view;
    bool mirror;
  };
  // This order, with two idle and then two walk frames per direction, is the one the header
  // promises through walkFrameNames; change both together.
  for (Dir d : {Dir{"U", View::Back, false}, Dir{"R", View::Side, false},
                Dir{"D", View::Front, false}, Dir{"L", View::Side, true}}) {
    const std::string n = d.name;
    art.walk.push_back({"idle_" + n + "_0", walkFrame(g, d.view, d.mirror, {})});
    art.walk.push_back({"idle_" + n + "_1", walkFrame(g, d.view, d.mirror, {.bob = 0.5})});
    art.walk.push_back(
        {"walk_" + n + "_0", walkFrame(g, d.view, d.mirror, {.bob = -0.5, .step = 1})});
    art.walk.push_back(
        {"walk_" + n + "_1", walkFrame(g, d.view, d.mirror, {.bob = -0.5, .step = -1})});
  }
  return art;
}

}  // namespace pixelart
