// One physics step of a busy scene: 300 dynamic bodies (circles and boxes) bouncing in an arena,
// about half of them inside trigger zones at any time, every notice delivered to a component.

#include <benchmark/benchmark.h>

#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collider3d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/physics/rigidbody3d.hpp"

namespace {

struct Counter : engine::Component {
  static inline std::uint64_t notices = 0;
  void onTriggerEnter2D(engine::Collider2D&) override { ++notices; }
  void onTriggerStay2D(engine::Collider2D&) override { ++notices; }
  void onTriggerExit2D(engine::Collider2D&) override { ++notices; }
  void onCollisionEnter2D(engine::Collision2D&) override { ++notices; }
  void onCollisionStay2D(engine::Collision2D&) override { ++notices; }
  void onCollisionExit2D(engine::Collision2D&) override { ++notices; }
};

engine::GameObject* staticBox(engine::World& w, const char* name, engine::Vector2 at, engine::Vector2 size, bool trigger) {
  auto* o = w.createObject(name);
  o->setTag(trigger ? "Switch" : "Wall");
  o->transform().setPosition({at.x, at.y, 0});
  auto* c = o->addComponent<engine::BoxCollider2D>();
  c->size = size;
  c->isTrigger = trigger;
  o->addComponent<Counter>();
  return o;
}

void buildArena(engine::World& w, int bodies) {
  // 600 × 400 units, walls 20 thick; the left half is covered by ten trigger columns.
  staticBox(w, "Top", {0, 210}, {640, 20}, false);
  staticBox(w, "Bottom", {0, -210}, {640, 20}, false);
  staticBox(w, "Left", {-310, 0}, {20, 440}, false);
  staticBox(w, "Right", {310, 0}, {20, 440}, false);
  for (int i = 0; i < 10; ++i) staticBox(w, "Zone", {-300 + 15 + 30.0f * i, 0}, {30, 400}, true);
  engine::Random& r = w.random();
  for (int i = 0; i < bodies; ++i) {
    auto* o = w.createObject("Body");
    o->setTag(i % 2 ? "Ball" : "Enemy");
    o->transform().setPosition({r.range(-280.0f, 280.0f), r.range(-180.0f, 180.0f), 0});
    auto* rb = o->addComponent<engine::Rigidbody2D>();
    rb->gravityScale = 0;
    rb->angularDrag = 0;
    engine::Collider2D* c;
    if (i % 2) {
      auto* circle = o->addComponent<engine::CircleCollider2D>();
      circle->radius = 6;
      c = circle;
    } else {
      auto* box = o->addComponent<engine::BoxCollider2D>();
      box->size = {10, 10};
      c = box;
    }
    c->friction = 0;
    c->bounciness = 1;  // keeps everything moving, so nothing sleeps
    o->addComponent<Counter>();
    rb->setVelocity({r.range(-300.0f, 300.0f), r.range(-300.0f, 300.0f)});
  }
}

void BM_Step2D(benchmark::State& state) {
  engine::World world;
  buildArena(world, static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);  // settle into a steady state
  auto& physics = engine::PhysicsWorld2D::of(world);
  Counter::notices = 0;
  std::uint64_t pairs = 0, steps = 0;
  for (auto _ : state) {
    physics.fixedStep(world, 1.0f / 60.0f);
    pairs += physics.touchingPairCount();
    ++steps;
  }
  state.counters["notices/step"] = double(Counter::notices) / double(steps);
  state.counters["pairs/step"] = double(pairs) / double(steps);
}
BENCHMARK(BM_Step2D)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

// A whole frame of the same scene, with the engine's own phases around the step.
void BM_Frame2D(benchmark::State& state) {
  engine::World world;
  buildArena(world, 300);
  for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);
  for (auto _ : state) world.step(1.0f / 60.0f);
}
BENCHMARK(BM_Frame2D)->Unit(benchmark::kMicrosecond);

// Three dice tumbling in their bowl.
void BM_StepDice(benchmark::State& state) {
  engine::World world;
  auto* bowl = world.createObject("Bowl");
  bowl->addComponent<engine::BowlCollider3D>()->radius = 80;
  for (int i = 0; i < 3; ++i) {
    auto* die = world.createObject("Die");
    die->transform().setPosition({-30.0f + 30 * i, 0, -100.0f - 30 * i});
    die->addComponent<engine::Rigidbody3D>()->setAngularVelocity({3, 5, 1});
    die->addComponent<engine::BoxCollider3D>();
  }
  world.step(1.0f / 60.0f);
  auto& physics = engine::PhysicsWorld3D::of(world);
  for (auto _ : state) {
    // Keep them tumbling: each round throws them up again before they can fall asleep.
    if (physics.stepCount() % 60 == 0)
      for (auto* rb : world.findObjectsOfType<engine::Rigidbody3D>()) rb->setVelocity({0, 0, -200});
    physics.fixedStep(world, 1.0f / 60.0f);
  }
}
BENCHMARK(BM_StepDice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
