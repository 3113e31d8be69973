// Whole frames of the meadow, drawn, while the player walks round a square with a line of N
// followers behind (Arg: 1 is Biscuit alone, 100 every animal): the full line must not slow the
// field. The save puts the player in the meadow with the line; the script continues and walks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/services.hpp"
#include "app/sim/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/headless/input_script.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/store/preference_store.hpp"

namespace {

constexpr const char* kWalk =
    "30 press Check\n31 release Check\n100 axis Move 1 0\n200 axis Move 0 1\n300 axis Move -1 0\n"
    "400 axis Move 0 -1\n500 axis Move 1 0\n";

struct Line {
  std::filesystem::path dir;
  std::unique_ptr<app::Services> services;
  std::unique_ptr<engine::World> world;
  std::optional<engine::ScriptedInput> input;
  std::unique_ptr<engine::RenderSystem> render;

  explicit Line(int animals) {
    engine::Log::setConsoleEnabled(false);
    dir = std::filesystem::temp_directory_path() / ("herd-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
      engine::PreferenceStore store(dir);
      store.setInt("ST", 1);
      store.setFloat("PSPX", 0);
      store.setFloat("PSPY", -100);
      for (int flag : {43, 60}) store.setInt("F" + std::to_string(flag), 1);
      for (int id = 1; id <= animals; ++id) store.setInt("P" + std::to_string(id), id);
      store.setInt("language", 2);
      if (!store.flush()) std::abort();
    }
    services = app::Services::headless({dir, {}});
    engine::WorldSettings settings{sim::defaultAssets(), 1};
    settings.moreAssetRoots = app::generatedAssetRoots();
    world = std::make_unique<engine::World>(settings);
    services->attach(*world);
    std::string error;
    auto script = engine::InputScript::parse(kWalk, error, "walk");
    if (!script) std::abort();
    input.emplace(services->input, std::move(*script));
    world->addSystem(&*input);
    std::string why;
    render = engine::createHeadlessRenderer(*world, true, &why, 667, 375);
    if (!render || !world->loadScene("GameScene")) std::abort();
    for (int f = 0; f < 110; ++f) world->step(1.0f / 60);  // continued, the line walking
  }
  ~Line() {
    render.reset();
    world->removeSystem(&*input);
    world.reset();
    services.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_FieldWalkWithLine(benchmark::State& state) {
  std::optional<Line> line;
  int frame = 0;
  for (auto _ : state) {
    if (!line || frame >= 590) {
      state.PauseTiming();
      line.reset();
      line.emplace(static_cast<int>(state.range(0)));
      frame = 110;
      state.ResumeTiming();
    }
    line->world->step(1.0f / 60);
    ++frame;
  }
}
BENCHMARK(BM_FieldWalkWithLine)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
