// Frame-loop and instantiate costs of the engine core.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace BenchParts {

class EmptyUpdate : public engine::Component {
 public:
  void update() override { benchmark::DoNotOptimize(this); }
};

class Looper : public engine::Component {
 public:
  int ticks = 0;
  engine::Routine loop() {
    for (;;) {
      co_await engine::nextFrame();
      ++ticks;
    }
  }
  void start() override { startRoutine(loop()); }
};

class Linked : public engine::Component {
 public:
  engine::Ref<engine::GameObject> a;
  engine::Ref<engine::GameObject> b;
  template <class V>
  void fields(V& v) {
    v("a", a);
    v("b", b);
  }
};

}  // namespace BenchParts

PAWPARADE_REGISTER_COMPONENT(BenchParts::Linked, "Bench.Linked");

namespace {

void BM_FrameOf10kUpdatesAnd1kRoutines(benchmark::State& state) {
  engine::Log::setConsoleEnabled(false);
  engine::World world;
  for (int i = 0; i < 100; ++i) {
    engine::GameObject* group = world.createObject("Group" + std::to_string(i));
    for (int k = 0; k < 100; ++k) group->addComponent<BenchParts::EmptyUpdate>();
    for (int k = 0; k < 10; ++k) group->addComponent<BenchParts::Looper>();
  }
  world.step(1.0f / 60.0f);  // start everything
  for (auto _ : state) world.step(1.0f / 60.0f);
  state.counters["components"] = 11000;
}
BENCHMARK(BM_FrameOf10kUpdatesAnd1kRoutines)->Unit(benchmark::kMicrosecond);

void BM_Instantiate50ObjectsWith100References(benchmark::State& state) {
  engine::Log::setConsoleEnabled(false);
  engine::World world;
  engine::GameObject* root = world.createObject("Template");
  root->setActive(false);
  std::vector<engine::GameObject*> objects{root};
  for (int i = 1; i < 50; ++i)
    objects.push_back(world.createObject("Part" + std::to_string(i), objects[static_cast<std::size_t>((i - 1) / 3)]));
  for (int i = 0; i < 50; ++i) {
    auto* l = objects[static_cast<std::size_t>(i)]->addComponent<BenchParts::Linked>();
    l->a = objects[static_cast<std::size_t>((i + 7) % 50)];
    l->b = objects[static_cast<std::size_t>((i + 13) % 50)];
  }
  std::vector<engine::GameObject*> made;
  for (auto _ : state) {
    made.push_back(world.instantiate(*root));
    if (made.size() == 256) {
      // Keep memory flat: the copies go at the end of a frame, outside the timing.
      state.PauseTiming();
      for (auto* m : made) world.destroy(m);
      world.step(1.0f / 60.0f);
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Instantiate50ObjectsWith100References)->Unit(benchmark::kMicrosecond);

// Unloading (here: a world going away) takes each root off its scene's list; that must stay
// linear in the number of roots, not a search through the list per root.
void BM_UnloadRoots(benchmark::State& state) {
  engine::Log::setConsoleEnabled(false);
  const auto roots = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    for (int i = 0; i < roots; ++i) world->createObject("Root")->addComponent<BenchParts::EmptyUpdate>();
    world->step(1.0f / 60.0f);
    state.ResumeTiming();
    world.reset();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnloadRoots)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity();

// World positions read every frame from a deep hierarchy: 8 roots, each with 5 children, each
// with 5, each with 10 leaves (2,000 leaves four levels down). Each frame two roots and four
// second-level objects move, then every leaf's position is read (as sorters and the renderer do).
void BM_DeepHierarchyRead(benchmark::State& state) {
  engine::Log::setConsoleEnabled(false);
  engine::World world;
  std::vector<engine::GameObject*> roots, middles, leaves;
  for (int a = 0; a < 8; ++a) {
    auto* root = world.createObject("Root");
    root->transform().setLocalPosition({a * 100.0f, 0, 0});
    roots.push_back(root);
    for (int b = 0; b < 5; ++b) {
      auto* mid = world.createObject("Mid", root);
      mid->transform().setLocalPosition({0, b * 20.0f, 0});
      mid->transform().setLocalEulerAngles({0, 0, b * 10.0f});
      middles.push_back(mid);
      for (int c = 0; c < 5; ++c) {
        auto* low = world.createObject("Low", mid);
        low->transform().setLocalPosition({c * 4.0f, 0, 0});
        low->transform().setLocalScale({1.5f, 1.5f, 1});
        for (int d = 0; d < 10; ++d)
          leaves.push_back(world.createObject("Leaf", low));
      }
    }
  }
  for (std::size_t i = 0; i < leaves.size(); ++i) leaves[i]->transform().setLocalPosition({float(i % 10), 1, 0});
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    roots[0]->transform().setLocalPosition({t, 0, 0});
    roots[5]->transform().setLocalEulerAngles({0, 0, t * 30});
    for (int k = 0; k < 4; ++k) middles[static_cast<std::size_t>(k * 9)]->transform().setLocalPosition({t, k * 20.0f, 0});
    float sum = 0;
    for (auto* leaf : leaves) sum += leaf->transform().position().y;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["leaves"] = double(leaves.size());
}
BENCHMARK(BM_DeepHierarchyRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
