#pragma once
// Map.TilemapColliders: walls for the Engine.Tilemap on the same object. The cells whose keys are
// in `solid` are merged into few rectangles (runs along each row, then equal runs of the rows
// below stacked onto them), and each rectangle becomes a child object "Collider_<n>" with a
// static Rigidbody2D and a BoxCollider2D, tagged `tag`, on the object's layer.
//
// Built each time the component is enabled, from the map as it is then; what an earlier build
// (or a copied template) left is removed first, so children named Collider_<n> belong to it.
// Disabling the component takes its walls out of the world.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace engine {
class GameObject;
class Tilemap;
}  // namespace engine

namespace Map {

// A block of cells: its top-left cell and its size in cells.
struct CellBlock {
  int col = 0, row = 0, cols = 0, rows = 0;
  bool operator==(const CellBlock&) const = default;
};

class TilemapColliders : public engine::Component {
 public:
  std::string solid;  // keys whose cells block, e.g. "wWtf~"
  std::string tag = "Untagged";
  bool isTrigger = false;

  template <class V>
  void fields(V& v) {
    v("solid", solid);
    v("tag", tag);
    v("isTrigger", isTrigger);
  }

  void onEnable() override;
  void onDisable() override;

  // Builds the walls again from the map as it is now (after code changed its rows).
  void rebuild();
  // The blocks the last build made, in the order of their children's numbers.
  [[nodiscard]] const std::vector<CellBlock>& blocks() const { return blocks_; }

  // Merges the cells `isSolid(col, row)` of a columns × rows grid, top row first.
  template <class F>
  [[nodiscard]] static std::vector<CellBlock> merge(int columns, int rows, F isSolid);

 private:
  void removePieces();

  std::vector<CellBlock> blocks_;
  std::vector<engine::Ref<engine::GameObject>> pieces_;
};

template <class F>
std::vector<CellBlock> TilemapColliders::merge(int columns, int rows, F isSolid) {
  std::vector<CellBlock> done;
  std::vector<CellBlock> open;  // blocks that reach the row above
  for (int r = 0; r < rows; ++r) {
    std::vector<CellBlock> next;
    for (int c = 0; c < columns;) {
      if (!isSolid(c, r)) {
        ++c;
        continue;
      }
      int start = c;
      while (c < columns && isSolid(c, r)) ++c;
      CellBlock run{start, r, c - start, 1};
      // A run exactly under an open block grows that block down.
      for (auto it = open.begin(); it != open.end(); ++it)
        if (it->col == run.col && it->cols == run.cols) {
          run = *it;
          ++run.rows;
          open.erase(it);
          break;
        }
      next.push_back(run);
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::sort(done.begin(), done.end(), [](const CellBlock& a, const CellBlock& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return done;
}

}  // namespace Map
