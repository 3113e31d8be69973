/*
 * Turns the solid cells of a tilemap into static box colliders held by child objects. Enabling
 * runs rebuild, which clears the old pieces, merges the cells into blocks and makes one child for
 * each block; disabling only switches the children off, and the next build removes them. blocks_
 * and pieces_ are filled in the same order, so an index means the same wall in both and in the
 * child's name.
 */
#include "map/tilemap_colliders.hpp"

#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/tilemap.hpp"

namespace Map {

namespace {

constexpr std::string_view kPiecePrefix = "Collider_";

// Accepts "Collider_12" but not "Collider_" or "Collider_1a", so children with merely similar
// names survive a rebuild.
bool isPieceName(const std::string& name) {
  if (name.size() <= kPiecePrefix.size() || name.compare(0, kPiecePrefix.size(), kPiecePrefix) != 0)
    return false;
  for (std::size_t i = kPiecePrefix.size(); i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

void TilemapColliders::onEnable() {
  rebuild();
}

void TilemapColliders::onDisable() {
  if (world().tearingDown()) return;
  for (auto& piece : pieces_)
    if (piece) piece->setActive(false);
}

void TilemapColliders::removePieces() {
  // Pieces of an earlier build, and copies of them a template brought along.
  for (const auto& child : gameObject()->children()) {
    if (child->destroyRequested() || !isPieceName(child->name())) continue;
    child->setActive(false);  // out of the physics world now, not at the frame's end
    world().destroy(child.get());
  }
  pieces_.clear();
  blocks_.clear();
}

void TilemapColliders::rebuild() {
  // Comes before the tilemap check, so a build that fails leaves no old walls standing.
  removePieces();
  const std::string where = gameObject()->path() + ": Map.TilemapColliders";
  const auto* map = getComponent<engine::Tilemap>();
  if (!map) {
    engine::Log::error(where + ": needs an Engine.Tilemap on the same object; no walls are made");
    return;
  }
  for (char k : solid)
    if (!map->knowsKey(k))
      engine::Log::warning(where + ".solid: the map's legend has no key '" + std::string(1, k) +
                           "'");

  // One entry for each byte value. The unsigned cast matters where char is signed, since a key
  // above 127 would otherwise give a negative index.
  bool solidKey[256] = {};
  for (char k : solid) solidKey[static_cast<unsigned char>(k)] = true;
  blocks_ = merge(map->columns(), map->rowCount(), [&](int c, int r) {
    return solidKey[static_cast<unsigned char>(map->keyAt(c, r))];
  });

  // A zero, negative or non-finite cell size falls back to 32.
  const float cs = std::isfinite(map->cellSize) && map->cellSize > 0 ? map->cellSize : 32.0f;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const CellBlock& b = blocks_[i];
    engine::GameObject* piece =
        world().createObject(std::string(kPiecePrefix) + std::to_string(i), gameObject());
    // Configured while inactive, so the body is made once, already static.
    piece->setActive(false);
    piece->setTag(tag);
    piece->setLayer(gameObject()->layer());
    // The position is the block's centre, with rows running down. At cell size 32, a block at
    // column 2, row 1 that is 3 wide and 2 high sits at (112, -64) with size 96 by 64.
    piece->transform().setLocalPosition(
        {(b.col + b.cols * 0.5f) * cs, -(b.row + b.rows * 0.5f) * cs, 0});
    piece->addComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Static;
    auto* box = piece->addComponent<engine::BoxCollider2D>();
    box->size = {b.cols * cs, b.rows * cs};
    box->isTrigger = isTrigger;
    piece->setActive(true);
    pieces_.emplace_back(piece);
  }
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::TilemapColliders, "Map.TilemapColliders");
