// Tile maps: where each cell lies, what each cell draws (read back from the offscreen canvas),
// that only the cells in view are submitted, how bad data is told and shown, animated tiles.

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/tilemap.hpp"
#include "render_fixture.hpp"

using engine::Rgba8;
using engine::Vector2;
using render_test::kBlack;
using render_test::kBlue;
using render_test::kGreen;
using render_test::kRed;
using render_test::kWhite;

namespace {

constexpr Rgba8 kDarkGreen{0, 128, 0, 255};
constexpr Rgba8 kMagenta{255, 0, 255, 255};

engine::TileLegendEntry tile(std::string key, std::string frame) {
  engine::TileLegendEntry e;
  e.key = std::move(key);
  e.tile = std::move(frame);
  return e;
}

engine::TileLegendEntry animated(std::string key, std::vector<std::string> frames, float seconds) {
  engine::TileLegendEntry e;
  e.key = std::move(key);
  e.tiles = std::move(frames);
  e.frameTime = seconds;
  return e;
}

// Counts what a map submits, through a real camera but without a backend.
class CountingContext : public engine::DrawContext {
 public:
  explicit CountingContext(const engine::Camera* camera) : camera_(camera) {}
  [[nodiscard]] const engine::Camera* camera() const override { return camera_; }
  [[nodiscard]] const engine::Matrix4& worldMatrix() const override { return matrix; }
  void image(const engine::ImageData*, engine::PixelRect, const engine::Vector3 c[4],
             engine::Color) override {
    ++quads;
    // Every submitted cell must reach into the view.
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, c[i].x);
      x1 = std::max(x1, c[i].x);
      y0 = std::min(y0, c[i].y);
      y1 = std::max(y1, c[i].y);
    }
    engine::Vector3 a = camera_->logicalToWorld({0, 0});
    engine::Vector3 b = camera_->logicalToWorld({engine::kCanvasWidth, engine::kCanvasHeight});
    if (x1 < a.x || x0 > b.x || y1 < b.y || y0 > a.y) ++outside;
  }
  void triangles(const engine::ImageData*, std::span<const engine::WorldVertex>) override {}
  void text(engine::ObjectId, std::string_view, const engine::TextStyle&, const engine::Vector3[4],
            engine::Color, const std::string&) override {}

  engine::Matrix4 matrix;
  int quads = 0;
  int outside = 0;

 private:
  const engine::Camera* camera_;
};

class TilemapTest : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    // Frames of 8×8 texels: grass is green over dark green (so a flipped cell shows), stone red,
    // the two water frames blue and white.
    auto img = engine::ImageData::create(32, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) {
        Rgba8 c = x < 8 ? (y < 4 ? kGreen : kDarkGreen) : x < 16 ? kRed : x < 24 ? kBlue : kWhite;
        img->set(x, y, c);
      }
    std::string why;
    auto file = assetDir.path() / "Sprites/Field/Tiles.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(engine::saveImagePng(*img, file, &why)) << why;
    assetDir.write("Sprites/Field/Tiles.sheet.json", R"({"frames": [
      {"name": "grass", "rect": [0, 0, 8, 8]}, {"name": "stone", "rect": [8, 0, 8, 8]},
      {"name": "water_0", "rect": [16, 0, 8, 8]}, {"name": "water_1", "rect": [24, 0, 8, 8]}]})");
  }

  engine::Tilemap* map(std::vector<std::string> rows, Vector2 topLeft = {-48, 32},
                       std::vector<engine::TileLegendEntry> legend = {tile("g", "grass"),
                                                                      tile("s", "stone")}) {
    auto* o = world().createObject("Field");
    o->transform().setPosition({topLeft.x, topLeft.y, 0});
    auto* t = o->addComponent<engine::Tilemap>();
    t->sheet = "Sprites/Field/Tiles";
    t->legend = std::move(legend);
    t->rows = std::move(rows);
    return t;
  }

  // Canvas pixel inside cell (col, row) of a 32-unit map at {-48, 32}, `dx, dy` from its top-left.
  static Rgba8 cell(const engine::ImageData& img, int col, int row, float dx = 16, float dy = 16) {
    return at(img, {-48 + col * 32 + dx, 32 - row * 32 - dy});
  }

  std::size_t errorsWith(std::initializer_list<std::string_view> pieces) {
    std::size_t n = 0;
    for (const auto& e : log().entries()) {
      if (e.level != engine::LogLevel::Error) continue;
      bool all = true;
      for (auto p : pieces) all = all && e.text.find(p) != std::string::npos;
      n += all;
    }
    return n;
  }
};

TEST_F(TilemapTest, CellsLieRightAndDownFromTheObjectsPosition) {
  auto* t = map({"gsg", "s"}, {100, 50});
  t->cellSize = 16;
  EXPECT_EQ(t->columns(), 3);
  EXPECT_EQ(t->rowCount(), 2);

  struct Case {
    Vector2 point;
    std::optional<engine::TileCell> cell;
  } cases[] = {
      {{100.5f, 49.5f}, engine::TileCell{0, 0}},
      {{147.9f, 34.1f}, engine::TileCell{2, 0}},
      {{117, 33}, engine::TileCell{1, 1}},  // past the end of the short row: a cell, empty
      {{99.9f, 40}, std::nullopt},          // left of the map
      {{110, 50.1f}, std::nullopt},         // above it
      {{148.1f, 40}, std::nullopt},         // right of it
      {{110, 17.9f}, std::nullopt},         // below it
  };
  for (const Case& c : cases)
    EXPECT_EQ(t->cellAt(c.point), c.cell) << c.point.x << "," << c.point.y;

  EXPECT_EQ(t->cellRect(2, 1), (engine::Rect{132, 18, 16, 16}));
  EXPECT_EQ(t->keyAt(1, 0), 's');
  EXPECT_EQ(t->keyAt(1, 1), ' ');  // short rows end empty
  EXPECT_EQ(t->keyAt(-1, 0), ' ');
  EXPECT_EQ(t->keyAt(0, 2), ' ');

  // The object's scale applies to the whole grid.
  t->transform().setLocalScale({2, 2, 1});
  EXPECT_EQ(t->cellRect(1, 0), (engine::Rect{132, 18, 32, 32}));
  EXPECT_EQ(t->cellAt({133, 19}), (engine::TileCell{1, 0}));
}

TEST_F(TilemapTest, EachCellDrawsItsFrameFillingTheCell) {
  camera();
  map({"gsg", "sg."});
  auto img = drawn();
  keep(*img, "tilemap");
  EXPECT_TRUE(log().entries().empty()) << log().entries().front().text;

  struct Case {
    int col, row;
    Rgba8 upper, lower;  // near the cell's top-left and bottom-right corners
  } cases[] = {
      {0, 0, kGreen, kDarkGreen}, {1, 0, kRed, kRed},         {2, 0, kGreen, kDarkGreen},
      {0, 1, kRed, kRed},         {1, 1, kGreen, kDarkGreen}, {2, 1, kBlack, kBlack},  // '.'
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cell(*img, c.col, c.row, 1, 1), c.upper) << c.col << "," << c.row;
    EXPECT_EQ(cell(*img, c.col, c.row, 31, 31), c.lower) << c.col << "," << c.row;
  }
  EXPECT_EQ(cell(*img, 3, 0, 1, 1), kBlack) << "nothing right of the map";
  EXPECT_EQ(cell(*img, 0, 2, 1, 1), kBlack) << "nothing below it";
  EXPECT_EQ(cell(*img, -1, 0, 31, 1), kBlack) << "nothing left of it";
}

TEST_F(TilemapTest, OnlyTheCellsInViewAreSubmitted) {
  auto* cam = camera();
  std::vector<std::string> rows(200, std::string(200, 'g'));
  auto* t = map(rows, {0, 0});
  CountingContext ctx(cam);
  ctx.matrix = t->transform().localToWorldMatrix();

  // The view is 667×375 units around the camera.
  struct Case {
    Vector2 camera;
    int cells;
  } cases[] = {
      {{3200, -3200}, 22 * 12},  // x 2866.5 … 3533.5 is columns 89 … 110, rows 94 … 105
      {{0, 0}, 11 * 6},          // over the top-left corner: a quarter of the view
      {{-400, 0}, 0},            // left of the map
      {{3200, 200}, 0},          // above it
      {{6800, -3200}, 0},        // right of it
      {{6400, -6400}, 11 * 6},   // over the bottom-right corner
  };
  for (const Case& c : cases) {
    cam->transform().setPosition({c.camera.x, c.camera.y, -10});
    ctx.quads = ctx.outside = 0;
    t->draw(ctx);
    EXPECT_EQ(ctx.quads, c.cells) << c.camera.x << "," << c.camera.y;
    EXPECT_EQ(ctx.outside, 0) << c.camera.x << "," << c.camera.y;
  }

  // A turned map is culled by the view's bounds in its own space: a few more cells, not the map.
  cam->transform().setPosition({3200, -3200, -10});
  t->transform().setRotation(engine::Quaternion::euler(0, 0, 45));
  ctx.matrix = t->transform().localToWorldMatrix();
  ctx.quads = 0;
  t->draw(ctx);
  EXPECT_GT(ctx.quads, 22 * 12);
  EXPECT_LT(ctx.quads, 24 * 24);
}

TEST_F(TilemapTest, BadDataIsToldOnceAndShownAsThePlaceholder) {
  using Legend = std::vector<engine::TileLegendEntry>;
  struct Case {
    const char* name;
    std::string sheet;
    Legend legend;
    std::vector<std::string> pieces;  // of the one error line
    Rgba8 first, second;              // cells (0, 0) and (1, 0) of the row "gs"
  } cases[] = {
      {"unknown key in a row",
       "Sprites/Field/Tiles",
       {tile("g", "grass")},
       {"Field: Engine.Tilemap.rows[0]", "unknown key 's'", "column 1"},
       kGreen,
       kMagenta},
      {"unknown frame",
       "Sprites/Field/Tiles",
       {tile("g", "grass"), tile("s", "stonee")},
       {"Field: Engine.Tilemap.legend[1].tile", "no frame \"stonee\""},
       kGreen,
       kMagenta},
      {"key of two bytes",
       "Sprites/Field/Tiles",
       {tile("g", "grass"), tile("st", "stone")},
       {"Field: Engine.Tilemap.legend[1].key", "\"st\" is not one character"},
       kGreen,
       kMagenta},
      {"key of a two-byte character",
       "Sprites/Field/Tiles",
       {tile("g", "grass"), tile("é", "stone")},
       {"Field: Engine.Tilemap.legend[1].key", "not one character"},
       kGreen,
       kMagenta},
      {"duplicate key: the first one holds",
       "Sprites/Field/Tiles",
       {tile("g", "grass"), tile("s", "stone"), tile("s", "grass")},
       {"Field: Engine.Tilemap.legend[2].key", "'s' is already legend[1]"},
       kGreen,
       kRed},
      {"missing sheet",
       "Sprites/Field/Nothing",
       {tile("g", "grass"), tile("s", "stone")},
       {"Field: Engine.Tilemap.sheet", "Sprites/Field/Nothing"},
       kMagenta,
       kMagenta},
  };
  camera();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    auto* t = map({"gs", "g"}, {-48, 32}, c.legend);
    t->sheet = c.sheet;
    step(2);
    auto img = drawn();
    std::size_t lines = 0;
    for (const auto& e : log().entries()) {
      bool all = e.level == engine::LogLevel::Error;
      for (const auto& p : c.pieces) all = all && e.text.find(p) != std::string::npos;
      lines += all;
    }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(cell(*img, 0, 0, 1, 1), c.first);  // the checker starts magenta at the top-left
    EXPECT_EQ(cell(*img, 1, 0, 1, 1), c.second);
    EXPECT_EQ(cell(*img, 0, 1, 1, 1), c.first) << "the rest draws";
    world().destroy(t->gameObject());
    step();
  }
}

TEST_F(TilemapTest, MapsFromSceneDataReportWithTheirPath) {
  assetDir.write("Scenes/Field.json", R"({"objects": [
    {"name": "Field", "children": [{"name": "Ground", "position": [-48, 32], "components": [
      {"type": "Engine.Tilemap", "fields": {
        "sheet": "Sprites/Field/Tiles", "cellSize": 32, "sortingOrder": -10,
        "legend": [{"key": "g", "tile": "grass"},
                   {"key": "w", "tiles": ["water_0", "water_1"], "frameTime": 0.5}],
        "rows": ["gwg", "gqg"]}}]}]}]})");
  ASSERT_TRUE(world().loadScene("Field").ok());
  // Told as the scene wakes, even before anything is drawn.
  EXPECT_EQ(errorsWith({"Field/Ground: Engine.Tilemap.rows[1]", "unknown key 'q'"}), 1u);
  camera();
  auto img = drawn();
  EXPECT_EQ(cell(*img, 1, 0), kBlue);
  EXPECT_EQ(cell(*img, 1, 1, 1, 1), kMagenta);
  EXPECT_EQ(errorsWith({"unknown key 'q'"}), 1u);
}

TEST_F(TilemapTest, AnimatedTilesSwitchTogetherAtFrameTime) {
  camera();
  map({"ww", "gw"}, {-48, 32}, {tile("g", "grass"), animated("w", {"water_0", "water_1"}, 0.5f)});
  // Frame n is drawn at n/60 s: 0.5 s falls between frames 29 and 31.
  struct Case {
    int frame;
    Rgba8 water;
  } cases[] = {{1, kBlue}, {29, kBlue}, {31, kWhite}, {59, kWhite}, {61, kBlue}};
  for (const Case& c : cases) {
    while (frame() + 1 < static_cast<std::uint64_t>(c.frame)) step();
    auto img = drawn();
    EXPECT_EQ(cell(*img, 0, 0), c.water) << "frame " << c.frame;
    EXPECT_EQ(cell(*img, 1, 0), c.water) << "frame " << c.frame;
    EXPECT_EQ(cell(*img, 1, 1), c.water) << "frame " << c.frame;
    EXPECT_EQ(cell(*img, 0, 1, 1, 1), kGreen);
  }
}

TEST_F(TilemapTest, BadAnimationSettingsKeepTheFirstTile) {
  camera();
  map({"w"}, {-48, 32}, {animated("w", {"water_0", "water_1"}, 0)});
  step(40);
  auto img = drawn();
  EXPECT_EQ(cell(*img, 0, 0), kBlue);
  EXPECT_EQ(errorsWith({"Field: Engine.Tilemap.legend[0].frameTime", "above 0"}), 1u);
}

}  // namespace
