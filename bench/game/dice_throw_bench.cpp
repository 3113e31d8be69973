// A throw of six dice into the bowl on the 3D world, from the release to settled (the bowl's
// rule: the signed sums of their spin below 0.4 on each axis and an unchanged sum for 1.5 s).
// Each iteration is one whole throw; the world is made outside the timing. "frame_us" is a
// frame of the throw (the physics step and the dice's updates), "frames" how long it took to
// settle.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider3d.hpp"
#include "engine/physics/rigidbody3d.hpp"
#include "minigames/dice/dice_display_controller.hpp"
#include "minigames/dice/dice_throw.hpp"

namespace {

constexpr int kDice = 6;
constexpr std::array<engine::Vector3, 6> kMarkers = {
    engine::Vector3{0, 0, -16}, engine::Vector3{16, 0, 0}, engine::Vector3{0, 16, 0},
    engine::Vector3{0, -16, 0}, engine::Vector3{-16, 0, 0}, engine::Vector3{0, 0, 16}};

struct Bowl {
  engine::Input input;  // nothing pressed: the badges throw the dice
  std::unique_ptr<engine::World> world;
  std::array<MiniGame::diceThrow*, kDice> dice{};

  explicit Bowl(std::uint64_t seed) {
    engine::Log::setConsoleEnabled(false);
    world = std::make_unique<engine::World>(engine::WorldSettings{{}, seed});
    world->setService<engine::Input>(&input);
    world->createObject("Bowl")->addComponent<engine::BowlCollider3D>();
    auto* display = world->createObject("Display")->addComponent<MiniGame::DiceDisplayController>();
    for (int i = 0; i < kDice; ++i) {
      auto* die = world->createObject("Die" + std::to_string(i));
      die->setActive(false);
      die->transform().setPosition({-50.0f + 20 * i, (i % 2) * 30.0f - 15, -100.0f - 25 * i});
      auto* body = die->addComponent<engine::Rigidbody3D>();
      body->mass = 4;
      die->addComponent<engine::BoxCollider3D>();
      auto* d = die->addComponent<MiniGame::diceThrow>();
      d->diceRigid = body;
      d->diceDisplay = display;
      d->maximumObj = world->createObject("Max", die);
      for (int k = 0; k < 6; ++k) {
        auto* spot = world->createObject("Spot", die);
        spot->transform().setLocalPosition(kMarkers[static_cast<std::size_t>(k)]);
        d->_diceSpots[static_cast<std::size_t>(k)] = spot;
      }
      die->setActive(true);
      dice[static_cast<std::size_t>(i)] = d;
    }
    // The bowl's second, up to the frame before the release.
    while (!display->animationEnd) world->step(1.0f / 60);
  }

  // Steps from the release until settled; the frames it took (or the cap).
  int settle() {
    int lastSum = -1;
    float still = 0;
    for (int frame = 1; frame <= 60 * 10; ++frame) {
      world->step(1.0f / 60);
      engine::Vector3 spin{};
      int sum = 0;
      for (auto* d : dice) {
        spin += d->moving;
        sum += d->numberDisp;
      }
      bool quiet = std::fabs(spin.x) < 0.4f && std::fabs(spin.y) < 0.4f && std::fabs(spin.z) < 0.4f && sum == lastSum;
      lastSum = sum;
      still = quiet ? still + 1.0f / 60 : 0;
      if (still >= 1.5f - 1e-4f) return frame;
    }
    return 60 * 10;
  }
};

void BM_ThrowSixDice(benchmark::State& state) {
  std::uint64_t seed = 1;
  double frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bowl = std::make_unique<Bowl>(seed++);
    state.ResumeTiming();
    frames += bowl->settle();
    state.PauseTiming();
    bowl.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  state.counters["frame_us"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThrowSixDice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
