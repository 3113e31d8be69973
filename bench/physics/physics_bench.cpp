// Physics steps of busy scenes: an arena of bouncing bodies, the field's walkers, the dice.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// One physics step of a busy scene: 300 (or 600) dynamic bodies (circles and boxes) bouncing in
// an arena, about half of them inside trigger zones at any time, every notice delivered to a
// component.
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

// The field at its busiest: 222 walkers (dynamic, no gravity, fixed rotation, the player's
// circle or a follower's box) each steering towards one of a few meeting points every frame, so
// that they crowd into each other, and ~100 static wall blocks made the way the tilemap walls
// are (children of one map object, a static Rigidbody2D and a BoxCollider2D each). Every few
// seconds the meeting points jump to the far side of a wall. A whole frame per iteration;
// "walker frame" is the time of one frame divided by the walkers.
class Walker : public engine::Component {
 public:
  static inline std::vector<engine::Vector2> targets;
  int group = 0;
  float speed = 120;
  void start() override { body_ = getComponent<engine::Rigidbody2D>(); }
  void update() override {
    engine::Vector2 to = targets[static_cast<std::size_t>(group)] - transform().position().xy();
    float d = to.length();
    body_->setVelocity(d > 24 ? to * (speed / d) : engine::Vector2{});
  }

 private:
  engine::Rigidbody2D* body_ = nullptr;
};

void buildField(engine::World& w, int walkers) {
  constexpr float cs = 32;  // a tile
  engine::Random& r = w.random();
  auto* map = w.createObject("Map");
  map->transform().setPosition({-640, 480, 0});
  int blocks = 0;
  auto wall = [&](int col, int row, int cols, int rows) {
    auto* piece = w.createObject("Collider_" + std::to_string(blocks++), map);
    piece->setActive(false);
    piece->transform().setLocalPosition({(col + cols * 0.5f) * cs, -(row + rows * 0.5f) * cs, 0});
    piece->addComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Static;
    piece->addComponent<engine::BoxCollider2D>()->size = {cols * cs, rows * cs};
    piece->setActive(true);
  };
  // A 40 × 30 tile field: the fence around it, then scattered ponds, cliffs and fence pieces.
  wall(0, 0, 40, 1);
  wall(0, 29, 40, 1);
  wall(0, 1, 1, 28);
  wall(39, 1, 1, 28);
  while (blocks < 100) wall(r.range(2, 36), r.range(2, 26), r.range(1, 4), r.range(1, 3));
  for (int i = 0; i < walkers; ++i) {
    auto* o = w.createObject("Walker");
    o->transform().setPosition({r.range(-600.0f, 600.0f), r.range(-440.0f, 440.0f), 200});
    auto* rb = o->addComponent<engine::Rigidbody2D>();
    rb->gravityScale = 0;
    rb->fixedRotation = true;
    if (i % 2) {
      auto* c = o->addComponent<engine::CircleCollider2D>();
      c->radius = 9;
      c->offset = {0, 8};
    } else {
      o->addComponent<engine::BoxCollider2D>()->size = {18, 14};
    }
    auto* walker = o->addComponent<Walker>();
    walker->group = i % 6;
    walker->speed = i % 3 ? 120 : 240;  // the player's walk, and running
  }
}

void moveTargets(engine::Random& r) {
  Walker::targets.clear();
  for (int i = 0; i < 6; ++i) Walker::targets.push_back({r.range(-580.0f, 580.0f), r.range(-420.0f, 420.0f)});
}

void BM_Walkers(benchmark::State& state) {
  const int walkers = static_cast<int>(state.range(0));
  engine::World world;
  moveTargets(world.random());
  buildField(world, walkers);
  for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);
  std::uint64_t frames = 0;
  for (auto _ : state) {
    if (++frames % 180 == 0) moveTargets(world.random());
    world.step(1.0f / 60.0f);
  }
  state.counters["walker frame"] = benchmark::Counter(double(frames) * walkers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bodies"] = double(engine::PhysicsWorld2D::of(world).bodyCount());
}
BENCHMARK(BM_Walkers)->Arg(222)->Unit(benchmark::kMicrosecond);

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
