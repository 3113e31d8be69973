// One frame of the crane game on its shipped window: the claw down on the floor with its arms
// gripping a vegetable, the clock running. Each iteration is a whole frame (physics, every update,
// routines; nothing is drawn). Argument 0: the last stage's six vegetables resting in the box (the
// busiest box the game shows); 1: all fourteen of the three stages at once, piled on each other
// where their layouts overlap, so they never come to rest. "awake" is how many vegetables were
// still moving in the last frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "dialog/dialog_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/crane/crane_game_controller.hpp"

namespace {

struct Crane {
  engine::Input input;
  std::unique_ptr<engine::World> world;
  MiniGame::CraneGameController* crane = nullptr;

  explicit Crane(bool everyStage) {
    engine::Log::setConsoleEnabled(false);
    engine::WorldSettings settings{PAWPARADE_ASSET_DIR, 1};
    settings.moreAssetRoots = {PAWPARADE_GENERATED_ASSET_DIR};
    world = std::make_unique<engine::World>(settings);
    world->setService<engine::Input>(&input);
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    auto* manager = Message::MessageWindowManager::GetInstance();
    manager->craneGameWindow = world->loadTemplate("Templates/Windows/CraneGame");
    step();
    if (!manager->OpenCraneGameDisplay()) std::abort();
    step();
    crane = world->findObjectOfType<MiniGame::CraneGameController>();
    if (!crane) std::abort();
    crane->stageObj[0]->setActive(everyStage);
    crane->stageObj[2]->setActive(true);
    if (everyStage) crane->stageObj[1]->setActive(true);
    crane->timer = 1e6f;  // the clock never ends the frame being measured
    for (int f = 0; f < 160; ++f) step();
    // Over the vegetable at -115, down, and into the grip.
    for (int f = 0; f < 78; ++f) step(engine::Key::LeftArrow);
    step(engine::Key::Return);
    for (int f = 0; f < 260; ++f) step();
    if (!crane->isCatch) std::abort();
    crane->stopAllRoutines();  // hold the grip: the claw does not rise in the measured frames
  }
  void step(engine::Key held = engine::Key::None) {
    input.beginFrame();
    input.setKey(engine::Key::LeftArrow, held == engine::Key::LeftArrow);
    input.setKey(engine::Key::Return, held == engine::Key::Return);
    input.endEvents();
    world->step(1.0f / 60);
  }
  int awake() const {
    int n = 0;
    for (auto& stage : crane->stageObj)
      for (std::size_t i = 0; i < stage->childCount(); ++i)
        if (auto* b = stage->child(i)->getComponent<engine::Rigidbody2D>(); b && b->isAwake()) ++n;
    return n;
  }
};

void BM_CraneFrame(benchmark::State& state) {
  Crane c(state.range(0) != 0);
  for (auto _ : state) {
    c.crane->motivation = 1;  // keeps the grip as strong as it gets
    c.step();
  }
  state.counters["awake"] = c.awake();
  state.counters["catch"] = c.crane->isCatch ? 1 : 0;
}
BENCHMARK(BM_CraneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
