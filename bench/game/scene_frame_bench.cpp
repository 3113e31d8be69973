// Drawing the game's own scenes as a player sees them, on the software renderer at the canvas's
// size (667×375): the idle title and the meadow after the fade-in, reached by the same scripted
// first visit the runner plays. Each iteration draws the frame again (the render phase: UI layout,
// the cameras, the overlays, the present); the world is not stepped, so every frame is the same.
// The "Step" variants run whole frames (input, physics, update, render) while the scene plays on.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "app/services.hpp"
#include "app/sim/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/headless/input_script.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/mesh3d.hpp"
#include "message/message_window_manager.hpp"

namespace {

struct Play {
  std::filesystem::path dir;
  std::unique_ptr<app::Services> services;
  std::unique_ptr<engine::World> world;
  std::optional<engine::ScriptedInput> input;
  std::unique_ptr<engine::RenderSystem> render;

  // The first visit's script, played up to `frames`.
  explicit Play(int frames, bool draw = true, int outputScale = 1) {
    engine::Log::setConsoleEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("scene-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    services = app::Services::headless({dir, {}});
    engine::WorldSettings settings{sim::defaultAssets(), 1};
    settings.moreAssetRoots = app::generatedAssetRoots();
    world = std::make_unique<engine::World>(settings);
    services->attach(*world);
    std::ifstream in(sim::defaultAssets() / "Scenes" / "Scripts" / "GameScene.input");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = engine::InputScript::parse(text.str(), error, "GameScene.input");
    if (!script) std::abort();
    input.emplace(services->input, std::move(*script));
    world->addSystem(&*input);
    std::string why;
    render = engine::createHeadlessRenderer(*world, draw, &why, 667 * outputScale, 375 * outputScale);
    if (!render || !world->loadScene("GameScene")) std::abort();
    for (int f = 0; f < frames; ++f) world->step(1.0f / 60);
  }
  ~Play() {
    render.reset();
    world->removeSystem(&*input);
    world.reset();
    services.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Arg: the output's scale (1: the canvas as it is; 2: a 1334×750 window, scaled when presented).
void drawAgain(benchmark::State& state, int frame) {
  Play play(frame, true, static_cast<int>(state.range(0)));
  for (auto _ : state) play.render->render(*play.world);
  auto stats = play.render->lastFrameStats();
  state.counters["quads"] = stats.quads;
  state.counters["labels"] = stats.texts;
}

// The title before its highlight glides (the runner's title picture).
void BM_TitleFrame(benchmark::State& state) { drawAgain(state, 19); }
BENCHMARK(BM_TitleFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The meadow after the fade-in, before the first step (the runner's field picture).
void BM_FieldFrame(benchmark::State& state) { drawAgain(state, 99); }
BENCHMARK(BM_FieldFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Whole frames on the idle title, drawn (the window's loop without the present's wait) and not
// drawn (the headless runner).
void idleTitle(benchmark::State& state, bool draw) {
  Play play(19, draw);
  for (auto _ : state) play.world->step(1.0f / 60);
}
void BM_TitleStep(benchmark::State& state) { idleTitle(state, true); }
BENCHMARK(BM_TitleStep)->Unit(benchmark::kMillisecond);
void BM_TitleStepHeadless(benchmark::State& state) { idleTitle(state, false); }
BENCHMARK(BM_TitleStepHeadless)->Unit(benchmark::kMicrosecond);

// Whole frames of the walk to the rabbit (frames 100 … 270 of the script), drawn.
void BM_FieldWalkStep(benchmark::State& state) {
  std::optional<Play> play;
  int frame = 0;
  for (auto _ : state) {
    if (!play || frame >= 270) {
      state.PauseTiming();
      play.reset();
      play.emplace(100);
      frame = 100;
      state.ResumeTiming();
    }
    play->world->step(1.0f / 60);
    ++frame;
  }
}
BENCHMARK(BM_FieldWalkStep)->Unit(benchmark::kMillisecond);

// The dice window open over the meadow, drawn again: Arg 0 with the dice spinning in the air over
// the bowl (a player's throw that has not been let go), Arg 1 an opponent's throw falling into
// it. Against BM_FieldFrame/1 this is the window's share of a frame (panel, portrait, text, the
// bowl and three dice meshes).
void BM_DiceWindowFrame(benchmark::State& state) {
  Play play(99, true, 1);
  auto* manager = Message::MessageWindowManager::GetInstance();
  const bool falling = state.range(0) == 1;
  if (!manager || !manager->OpenDiceDisplay(108, {"dice1"}, 10, falling)) std::abort();
  for (int f = 0; f < (falling ? 66 : 90); ++f) play.world->step(1.0f / 60);
  for (auto _ : state) play.render->render(*play.world);
  auto stats = play.render->lastFrameStats();
  state.counters["quads"] = stats.quads;
}
BENCHMARK(BM_DiceWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The mesh drawer's own work for the three dice of a frame (turning, culling, snapping, shading
// and sorting their faces), without the rasterising.
void BM_DiceMeshesProjected(benchmark::State& state) {
  const engine::Mesh die = engine::dieMesh();
  std::size_t faces = 0;
  float turn = 0;
  for (auto _ : state) {
    turn += 7;
    for (int i = 0; i < 3; ++i) {
      engine::MeshView view;
      view.rotation = engine::Quaternion::euler(turn + 40 * i, turn * 0.7f, 13.0f * i);
      view.centre = {300.0f + 50 * i, 180};
      view.scale = 24;
      view.pixelSize = 2;
      auto projected = engine::projectMesh(die, view, engine::MeshProjector{});
      faces += projected.size();
      benchmark::DoNotOptimize(projected.data());
    }
  }
  state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DiceMeshesProjected)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
