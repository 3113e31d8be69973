/*
 * Draws a map written as rows of characters, where a legend ties each character to frames of a
 * sprite sheet. The fields are turned into a table of cell numbers that is kept and rebuilt when a
 * comparison shows they have changed; drawing and most lookups go through it. Problems are logged
 * during that rebuild, and affected cells get a placeholder so the rest still shows. Row 0 is at
 * the top and rows run towards negative y in the map's own space, so cell lookups, rectangles and
 * drawing all negate y.
 */
#include "engine/render/tilemap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"

namespace engine {

namespace {

// Both markers are negative, so a value of 0 or more in the cell table is an index into the
// entries.
constexpr std::int16_t kEmpty = -1;
constexpr std::int16_t kBad = -2;  // drawn as the placeholder

// These two characters are also preset in the key table in parsed(); the two places must agree.
bool emptyKey(unsigned char k) {
  return k == ' ' || k == '.';
}

// Keeps log lines readable: printable ASCII appears in quotes, other bytes as two hex digits, so a
// tab becomes "byte 0x09".
std::string quoted(unsigned char k) {
  if (k >= 0x20 && k < 0x7f) return std::string("'") + static_cast<char>(k) + "'";
  static const char* kHex = "0123456789abcdef";
  return std::string("byte 0x") + kHex[k >> 4] + kHex[k & 15];
}

// Clamps a float cell coordinate into [lo, hi] before it becomes an int (views can be huge).
int clampCell(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // NaN too
  if (v > hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

// The drawable form of the fields, together with the copies it was made from. A cell holds a small
// number that leads to an entry, and the entry holds the frames to show.
struct Tilemap::Parsed {
  // The fields these were made from; a difference means the fields changed.
  std::string sheet;
  float cellSize = 0;
  std::vector<TileLegendEntry> legend;
  std::vector<std::string> rows;

  struct Frame {
    PixelRect rect;
    bool bad = false;  // no such frame: the placeholder
  };
  struct Entry {
    std::vector<Frame> frames;  // empty: an empty cell
    float frameTime = 0;        // 0: not animated
  };
  std::shared_ptr<const ImageData> image;  // the sheet's picture (kept alive here)
  std::vector<Entry> entries;
  std::array<std::int16_t, 256> byKey{};  // entry index, kEmpty, or kBad for an unknown key
  std::vector<std::int16_t> cells;        // columns × rows, row-major from the top
  int columns = 0;
  float size = 32;  // the cell size in use
  PlaceholderSprite placeholder{"a cell of a tile map with a problem"};

  // Compares whole contents, so code may edit the fields directly without telling the map. The
  // cost is a comparison on each use.
  [[nodiscard]] bool same(const Tilemap& t) const {
    return sheet == t.sheet && cellSize == t.cellSize && legend == t.legend && rows == t.rows;
  }
};

Tilemap::Tilemap() = default;
Tilemap::~Tilemap() = default;

// Returns the kept table or builds a new one. A rebuild destroys the old table, so a returned
// reference must not be held across a change to the fields.
const Tilemap::Parsed& Tilemap::parsed() const {
  if (parsed_ && parsed_->same(*this)) return *parsed_;
  auto p = std::make_unique<Parsed>();
  p->sheet = sheet;
  p->cellSize = cellSize;
  p->legend = legend;
  p->rows = rows;

  const std::string owner = gameObject() ? gameObject()->path() : std::string("(tile map)");
  auto report = [&](const std::string& where, const std::string& reason) {
    Log::error(owner + ": Engine.Tilemap." + where + ": " + reason);
  };

  if (std::isfinite(cellSize) && cellSize > 0) {
    p->size = cellSize;
  } else {
    report("cellSize",
           "must be a number above 0, not " + std::to_string(cellSize) + "; 32 is used");
  }

  // The sheet; without it every tile is the placeholder, and the empty cells stay empty.
  const SpriteSheet* sh = nullptr;
  // A legend that names no tiles needs no sheet, so a missing one isn't reported then.
  const bool anyTile = std::any_of(legend.begin(), legend.end(), [](const TileLegendEntry& e) {
    return !e.tile.empty() || !e.tiles.empty();
  });
  if (!anyTile) {
    // Nothing to cut from a sheet (a map still being set up from code).
  } else if (sheet.empty()) {
    report("sheet", "no sprite sheet given; tiles are drawn as placeholders");
  } else {
    std::string why;
    sh = world().assets().load<SpriteSheet>(sheet, &why);
    if (!sh) report("sheet", why + "; tiles are drawn as placeholders");
  }
  if (sh) p->image = sh->image();

  // While the legend is read, kBad also means that a key is still free. Whatever remains unclaimed
  // afterwards is an unknown key.
  p->byKey.fill(kBad);
  p->byKey[' '] = kEmpty;
  p->byKey['.'] = kEmpty;
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const TileLegendEntry& e = legend[i];
    const std::string at = "legend[" + std::to_string(i) + "]";
    if (e.key.size() != 1) {
      report(at + ".key", "\"" + e.key + "\" is not one character (keys are one byte each)");
      continue;
    }
    const auto k = static_cast<unsigned char>(e.key[0]);
    if (emptyKey(k)) {
      report(at + ".key", quoted(k) + " always means an empty cell");
      continue;
    }
    if (p->byKey[k] != kBad) {
      // An earlier entry with this key must exist, as the table slot is taken; the search finds
      // its number for the message.
      std::size_t first = 0;
      while (first < i && legend[first].key != e.key) ++first;
      report(at + ".key", quoted(k) + " is already legend[" + std::to_string(first) +
                              "]; the first one is used");
      continue;
    }
    std::vector<std::string> names = e.tiles;
    if (!e.tile.empty() && !e.tiles.empty()) report(at, "has both tile and tiles; tiles is used");
    if (names.empty() && !e.tile.empty()) names.push_back(e.tile);

    Parsed::Entry entry;
    // One tile needs no timing, so its frame time isn't checked. With several, a bad time leaves 0
    // and the first tile stays.
    if (names.size() > 1) {
      if (std::isfinite(e.frameTime) && e.frameTime > 0)
        entry.frameTime = e.frameTime;
      else
        report(at + ".frameTime", "must be above 0 seconds; the first tile stays");
    }
    for (std::size_t f = 0; f < names.size(); ++f) {
      Parsed::Frame frame;
      const SpriteSheet::Frame* found = sh ? sh->find(names[f]) : nullptr;
      if (found) {
        frame.rect = found->rect;
      } else {
        frame.bad = true;
        // Without a sheet every frame is bad, and that was reported once above; repeating it for
        // each tile would bury the cause.
        if (sh)
          report(e.tiles.empty() ? at + ".tile" : at + ".tiles[" + std::to_string(f) + "]",
                 "the sheet \"" + sheet + "\" has no frame \"" + names[f] +
                     "\"; a placeholder is drawn");
      }
      entry.frames.push_back(frame);
    }
    // The index is taken before the entry is added, so it is the new entry's position. A legend
    // entry without tiles claims its key as an empty cell.
    p->byKey[k] = names.empty() ? kEmpty : static_cast<std::int16_t>(p->entries.size());
    if (!names.empty()) p->entries.push_back(std::move(entry));
  }

  p->columns = columns();
  // The widest row sets the width, and shorter rows stay filled with empty cells at their right.
  // With 4 columns, row 1 column 2 is cell 6.
  p->cells.assign(static_cast<std::size_t>(p->columns) * rows.size(), kEmpty);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Unknown keys of a row are told once per key, with every column they stand in.
    std::map<unsigned char, std::vector<std::size_t>> unknown;
    const std::string& line = rows[r];
    for (std::size_t c = 0; c < line.size(); ++c) {
      const auto k = static_cast<unsigned char>(line[c]);
      const std::int16_t v = p->byKey[k];
      p->cells[r * static_cast<std::size_t>(p->columns) + c] = v;
      if (v == kBad) unknown[k].push_back(c);
    }
    for (const auto& [k, cols] : unknown) {
      std::string where = "column " + std::to_string(cols[0]);
      // At most 8 columns are listed: with 11 bad cells, 8 are named and "and 3 more" follows.
      for (std::size_t i = 1; i < cols.size() && i < 8; ++i)
        where += ", " + std::to_string(cols[i]);
      if (cols.size() > 8) where += " and " + std::to_string(cols.size() - 8) + " more";
      report("rows[" + std::to_string(r) + "]",
             "unknown key " + quoted(k) + " at " + where + "; a placeholder is drawn there");
    }
  }
  parsed_ = std::move(p);
  return *parsed_;
}

void Tilemap::onEnable() {
  (void)parsed();
}  // scene data's problems show when it loads

int Tilemap::columns() const {
  std::size_t n = 0;
  for (const std::string& r : rows) n = std::max(n, r.size());
  return static_cast<int>(n);
}

// Positions outside the map or past the end of a short row read as a space, the same as an empty
// cell.
char Tilemap::keyAt(int col, int row) const {
  if (row < 0 || col < 0 || row >= rowCount()) return ' ';
  const std::string& r = rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(col) < r.size() ? r[static_cast<std::size_t>(col)] : ' ';
}

// True for space and "." and for legend keys without tiles, since those are known to mean empty.
bool Tilemap::knowsKey(char key) const {
  return parsed().byKey[static_cast<unsigned char>(key)] != kBad;
}

std::optional<TileCell> Tilemap::cellAt(Vector2 world) const {
  const float cs = parsed().size;
  Vector3 local = transform().inverseTransformPoint({world.x, world.y, 0});
  // With cells of 32, the local point (70, -40) gives column 2 and row 1. The range is tested
  // while the values are still doubles, and the negated test also turns NaN away before the
  // conversion to int.
  double col = std::floor(local.x / cs), row = std::floor(-local.y / cs);
  if (!(col >= 0 && row >= 0 && col < columns() && row < rowCount())) return std::nullopt;
  return TileCell{static_cast<int>(col), static_cast<int>(row)};
}

Rect Tilemap::cellRect(int col, int row) const {
  const float cs = parsed().size;
  const Matrix4 m = transform().localToWorldMatrix();
  Vector3 c[4] = {m.transformPoint({col * cs, -row * cs, 0}),
                  m.transformPoint({(col + 1) * cs, -row * cs, 0}),
                  m.transformPoint({(col + 1) * cs, -(row + 1) * cs, 0}),
                  m.transformPoint({col * cs, -(row + 1) * cs, 0})};
  // The result is the upright box around the four transformed corners, so for a rotated map it is
  // larger than the cell itself.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector3& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void Tilemap::draw(DrawContext& ctx) {
  // Reset before the early returns, so a frame that draws nothing counts 0.
  lastDrawn_ = 0;
  const Parsed& p = parsed();
  if (color.a <= 0 || p.columns == 0 || p.rows.empty()) return;
  const float cs = p.size;
  const Matrix4& m = ctx.worldMatrix();
  const int lastCol = p.columns - 1, lastRow = static_cast<int>(p.rows.size()) - 1;

  // The cells under the camera's view: its corners taken into the map's own space.
  int c0 = 0, c1 = lastCol, r0 = 0, r1 = lastRow;
  if (const Camera* cam = ctx.camera()) {
    const Matrix4 inv = m.inverseAffine();
    const Vector3 a = cam->logicalToWorld({0, 0}),
                  b = cam->logicalToWorld(
                      {static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)});
    const Vector3 view[4] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
    // Takes the bounds of the view in map space. For a rotated map they include some cells outside
    // the view, but none inside it are lost.
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const Vector3& v : view) {
      Vector3 l = inv.transformPoint(v);
      x0 = std::min(x0, l.x);
      x1 = std::max(x1, l.x);
      y0 = std::min(y0, l.y);
      y1 = std::max(y1, l.y);
    }
    const double fc0 = std::floor(double(x0) / cs), fc1 = std::floor(double(x1) / cs);
    // The top of the view, y1, gives the first row because y is negated. With cells of 32 and y
    // from -100 to 10, the rows are -1 to 3, which are then clamped to start at 0.
    const double fr0 = std::floor(-double(y1) / cs), fr1 = std::floor(-double(y0) / cs);
    if (!(fc1 >= 0 && fr1 >= 0 && fc0 <= lastCol && fr0 <= lastRow)) return;  // view misses the map
    c0 = clampCell(fc0, 0, lastCol);
    c1 = clampCell(fc1, 0, lastCol);
    r0 = clampCell(fr0, 0, lastRow);
    r1 = clampCell(fr1, 0, lastRow);
  }

  // Corners of cell (c, r) are origin + c·dx + r·dy; neighbours share their edges exactly.
  const Vector3 origin = m.transformPoint({0, 0, 0});
  const Vector3 dx = m.transformVector({cs, 0, 0}), dy = m.transformVector({0, -cs, 0});
  const double now = world().time().time;
  // Keeps the checker's own colours and takes only the map's transparency.
  const Color placeholderTint = Color::white().withAlpha(color.a);

  // Each entry's frame for this moment: every cell of a key animates together.
  std::vector<const Parsed::Frame*> current(p.entries.size(), nullptr);
  for (std::size_t i = 0; i < p.entries.size(); ++i) {
    const auto& e = p.entries[i];
    std::size_t f = 0;
    if (e.frameTime > 0)
      f = static_cast<std::size_t>(
          std::fmod(std::floor(now / e.frameTime), static_cast<double>(e.frames.size())));
    // For 3 frames of 0.25 s at 1.1 s, floor(4.4) is 4 and the remainder is 1, the second frame.
    // An entry has at least one frame, so the size minus one can't wrap.
    current[i] = &e.frames[std::min(f, e.frames.size() - 1)];
  }

  for (int r = r0; r <= r1; ++r) {
    const std::int16_t* line = &p.cells[static_cast<std::size_t>(r) * p.columns];
    for (int c = c0; c <= c1; ++c) {
      const std::int16_t v = line[c];
      if (v == kEmpty) continue;
      const Vector3 tl = origin + dx * float(c) + dy * float(r);
      const Vector3 corners[4] = {tl, tl + dx, tl + dx + dy, tl + dy};
      // An unknown key has no entry and gets a null frame, which leads to the placeholder below,
      // as does a frame the sheet lacks.
      const Parsed::Frame* frame = v >= 0 ? current[static_cast<std::size_t>(v)] : nullptr;
      if (frame && !frame->bad && p.image) {
        ctx.image(p.image.get(), frame->rect, corners, color);
      } else {
        ctx.image(p.placeholder.image().get(), p.placeholder.rect(), corners, placeholderTint);
      }
      ++lastDrawn_;
    }
  }
}

PAWPARADE_REGISTER_COMPONENT(engine::Tilemap, "Engine.Tilemap");

}  // namespace engine
