// One frame of a tile map on the offscreen software backend at 1334×750: a 200×200 map of
// 25-unit cells of which about 27×15 are in view, against a map of only the visible size and an
// empty frame. The difference between the first two is what the cells out of view cost.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "offscreen_frame.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/tilemap.hpp"

namespace {

// A sheet of four 16×16 frames written to a fresh folder, removed afterwards.
struct SheetFolder {
  std::filesystem::path root;
  SheetFolder() {
    root = std::filesystem::temp_directory_path() /
           ("pawparade-tilemap-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Tiles");
    auto img = engine::ImageData::create(64, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 64; ++x)
        img->set(x, y,
                 {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 16), 90, 255});
    std::string why;
    if (!engine::saveImagePng(*img, root / "Tiles/Field.png", &why)) std::abort();
    std::ofstream(root / "Tiles/Field.sheet.json")
        << R"({"grid": {"cell": [16, 16], "count": 4, "name": "t{0}"}})";
  }
  ~SheetFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

struct Scene {
  SheetFolder folder;
  engine::World world{engine::WorldSettings{folder.root, 7}};
  std::unique_ptr<engine::RenderSystem> render;
  engine::Tilemap* map = nullptr;

  explicit Scene(int size) {
    render = bench_support::offscreenFrame(world);
    if (size == 0) return;
    // The camera sits in the middle of the map.
    auto* o = world.createObject("Ground");
    o->transform().setPosition({-size * 12.5f, size * 12.5f, 0});
    map = o->addComponent<engine::Tilemap>();
    map->sheet = "Tiles/Field";
    map->cellSize = 25;
    for (int k = 0; k < 4; ++k) {
      engine::TileLegendEntry e;
      e.key = std::string(1, static_cast<char>('a' + k));
      e.tile = "t" + std::to_string(k);
      map->legend.push_back(e);
    }
    map->legend.back().tiles = {"t3", "t0"};  // one animated key
    map->legend.back().tile.clear();
    engine::Random& r = world.random();
    for (int row = 0; row < size; ++row) {
      std::string line;
      for (int col = 0; col < size; ++col) line += static_cast<char>('a' + r.range(0, 4));
      map->rows.push_back(line);
    }
    world.step(1.0f / 60);  // the sheet loaded, the rows read
  }
};

void frame(benchmark::State& state, int size) {
  Scene scene(size);
  for (auto _ : state) scene.world.step(1.0f / 60);
  state.counters["quads"] = scene.render->lastFrameStats().quads;
  if (scene.map) state.counters["cells"] = scene.map->lastDrawnCells();
}

void BM_Tilemap200x200(benchmark::State& s) {
  frame(s, 200);
}
void BM_Tilemap27x15(benchmark::State& s) {
  frame(s, 27);
}
void BM_FrameEmpty(benchmark::State& s) {
  frame(s, 0);
}

BENCHMARK(BM_Tilemap200x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tilemap27x15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
