// One frame of the field on the offscreen software backend at 1334×750: 2,000 sprites at mixed
// sorting orders plus 20 labels, and the same split into its sprite and its text share; and
// 2,000 sprites of the game's own art (16-texel walk frames with transparent edges, drawn at the
// field's two canvas pixels a texel) at the canvas's size, as the game draws them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "offscreen_frame.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/text.hpp"

namespace {

struct Scene {
  engine::World world{engine::WorldSettings{{}, 7}};
  std::unique_ptr<engine::RenderSystem> render;
  std::vector<std::unique_ptr<engine::Sprite>> sprites;
  std::vector<engine::Text*> labels;

  Scene(int spriteCount, int labelCount) {
    render = bench_support::offscreenFrame(world);

    // A sheet of 16 frames of 16×16 texels, as the field's art comes.
    auto sheet = engine::ImageData::create(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if ((x % 16) > 1 && (y % 16) > 1)
          sheet->set(
              x, y, {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 200, 255});
    for (int f = 0; f < 16; ++f)
      sprites.push_back(std::make_unique<engine::Sprite>(
          sheet, engine::PixelRect{(f % 4) * 16, (f / 4) * 16, 16, 16}));

    engine::Random& r = world.random();
    for (int i = 0; i < spriteCount; ++i) {
      auto* o = world.createObject("Sprite");
      o->transform().setPosition({r.range(-330.0f, 330.0f), r.range(-185.0f, 185.0f), 0});
      auto* s = o->addComponent<engine::SpriteRenderer>();
      s->sprite = sprites[static_cast<std::size_t>(r.range(0, 16))].get();
      s->sortingOrder = r.range(-10, 10);
    }
    auto* canvas = world.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    for (int i = 0; i < labelCount; ++i) {
      auto* o = world.createObject("Label", canvas);
      auto* rt = o->addComponent<engine::RectTransform>();
      rt->sizeDelta = {300, 18};
      rt->setAnchoredPosition({(i % 2) * 320.0f - 160, 170 - (i / 2) * 18.0f});
      auto* t = o->addComponent<engine::Text>();
      t->text = i % 3 == 0   ? "こんにちは、世界 " + std::to_string(i)
                : i % 3 == 1 ? "¡Mañana, señor! " + std::to_string(i)
                             : "Score: " + std::to_string(i * 1000);
      labels.push_back(t);
    }
    world.step(1.0f / 60);  // textures and labels made once
  }
};

void frame(benchmark::State& state, int sprites, int labels, bool changingText) {
  Scene scene(sprites, labels);
  int n = 0;
  for (auto _ : state) {
    if (changingText)
      for (engine::Text* t : scene.labels) t->text = "Score: " + std::to_string(++n);
    scene.world.step(1.0f / 60);
  }
  auto stats = scene.render->lastFrameStats();
  state.counters["quads"] = stats.quads;
  state.counters["labels"] = stats.texts;
}

void BM_Frame2000SpritesAnd20Labels(benchmark::State& s) {
  frame(s, 2000, 20, false);
}
void BM_Frame2000SpritesOnly(benchmark::State& s) {
  frame(s, 2000, 0, false);
}
void BM_Frame20LabelsOnly(benchmark::State& s) {
  frame(s, 0, 20, false);
}
void BM_FrameEmpty(benchmark::State& s) {
  frame(s, 0, 0, false);
}
void BM_Frame20LabelsChangingEveryFrame(benchmark::State& s) {
  frame(s, 0, 20, true);
}

// The walk sheets of the first 16 animals, every frame of each, scattered over the canvas.
void BM_Frame2000GameArtSprites(benchmark::State& state) {
  engine::World world{engine::WorldSettings{{}, 7}};
  auto render = bench_support::offscreenFrame(world, 667, 375);
  std::vector<std::unique_ptr<engine::Sprite>> frames;
  for (int animal = 1; animal <= 16; ++animal) {
    std::string why;
    std::shared_ptr<engine::ImageData> sheet = engine::loadImageFile(
        std::filesystem::path(PAWPARADE_GENERATED_ASSET_DIR) / "Animals" / std::to_string(animal) / "Walk.png", &why);
    if (!sheet) {
      state.SkipWithError(("the game's art is not built: " + why).c_str());
      return;
    }
    for (int y = 0; y + 16 <= sheet->height(); y += 16)
      for (int x = 0; x + 16 <= sheet->width(); x += 16)
        frames.push_back(std::make_unique<engine::Sprite>(sheet, engine::PixelRect{x, y, 16, 16},
                                                          engine::Vector2{0.5f, 0}, 0.5f));
  }
  engine::Random& r = world.random();
  for (int i = 0; i < 2000; ++i) {
    auto* o = world.createObject("Animal");
    // Whole units, as the field's walkers stand on the canvas's pixel grid.
    o->transform().setPosition({std::round(r.range(-330.0f, 330.0f)), std::round(r.range(-200.0f, 170.0f)), 0});
    auto* s = o->addComponent<engine::SpriteRenderer>();
    s->sprite = frames[static_cast<std::size_t>(r.range(0, static_cast<int>(frames.size())))].get();
    s->sortingOrder = r.range(-10, 10);
  }
  world.step(1.0f / 60);
  for (auto _ : state) world.step(1.0f / 60);
  state.counters["quads"] = render->lastFrameStats().quads;
}
BENCHMARK(BM_Frame2000GameArtSprites)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Frame2000SpritesAnd20Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame2000SpritesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame20LabelsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame20LabelsChangingEveryFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
