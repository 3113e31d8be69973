#pragma once
// Engine.Tilemap: a grid of cells drawn from the frames of one sprite sheet, written as rows of
// characters in scene data (docs/rendering.md, "Tile maps").
//
// The object's position is the map's top-left corner. Cell (col, row) — row 0 is the top row —
// covers x in [col·cellSize, (col+1)·cellSize] and y in [−(row+1)·cellSize, −row·cellSize] of the
// object's local space. Only the cells inside the camera's view are drawn, so a large map costs
// what its visible part costs.
//
// Keys are single bytes. ' ' and '.' are always empty; a legend entry with no tile is another
// empty key. Stack several maps (ground, decoration) as separate objects with their own orders.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace engine {

struct TileLegendEntry {
  std::string key;                 // one byte
  std::string tile;                // a frame of the sheet; empty with no `tiles`: an empty cell
  std::vector<std::string> tiles;  // an animated tile's frames, shown frameTime seconds each
  float frameTime = 0.5f;          // seconds, above 0

  template <class V>
  void fields(V& v) {
    v("key", key);
    v("tile", tile);
    v("tiles", tiles);
    v("frameTime", frameTime);
  }
  bool operator==(const TileLegendEntry&) const = default;
};

struct TileCell {
  int col = 0;
  int row = 0;
  bool operator==(const TileCell&) const = default;
};

class Tilemap : public Renderer2D {
 public:
  std::string sheet;    // asset path of a sprite sheet ("Sprites/Field/Tiles")
  float cellSize = 32;  // world units per cell, above 0
  std::vector<TileLegendEntry> legend;
  std::vector<std::string> rows;  // top row first, one byte per cell; short rows end empty
  Color color = Color::white();

  template <class V>
  void fields(V& v) {
    v("sheet", sheet);
    v("cellSize", cellSize);
    v("legend", legend);
    v("rows", rows);
    v("sortingOrder", sortingOrder);
    v("color", color);
    v("maskInteraction", maskInteraction);
  }

  Tilemap();
  ~Tilemap() override;

  void onEnable() override;
  void draw(DrawContext& context) override;

  // The longest row's length, and the number of rows.
  [[nodiscard]] int columns() const;
  [[nodiscard]] int rowCount() const { return static_cast<int>(rows.size()); }
  // The cell under a world point, or nothing outside the map.
  [[nodiscard]] std::optional<TileCell> cellAt(Vector2 world) const;
  // The key written at a cell; ' ' past the end of a short row or outside the map.
  [[nodiscard]] char keyAt(int col, int row) const;
  // A cell's rectangle in world units (its bounds, should the map be turned).
  [[nodiscard]] Rect cellRect(int col, int row) const;
  // Whether `key` has a usable legend entry (the empty keys ' ' and '.' count as known).
  [[nodiscard]] bool knowsKey(char key) const;

  // Cells submitted by the last draw (what culling left).
  [[nodiscard]] int lastDrawnCells() const { return lastDrawn_; }

 private:
  struct Parsed;
  // Reads the fields again when they changed since the last time; problems are logged then.
  const Parsed& parsed() const;

  mutable std::unique_ptr<Parsed> parsed_;
  int lastDrawn_ = 0;
};

}  // namespace engine
