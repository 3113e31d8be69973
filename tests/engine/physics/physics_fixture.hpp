#pragma once
// Builders and a notice recorder for the physics tests.

#include <string>
#include <vector>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "world_fixture.hpp"

namespace physics_test {

// Writes down every 2D notice its object hears, with the physics step it came in.
class Recorder : public engine::Component {
 public:
  struct Entry {
    std::string what;   // "trigger enter", "collision stay" …
    std::string other;  // the other object's name
    std::string tag;    // the other object's tag
    std::uint64_t step;
  };
  std::vector<Entry> entries;
  engine::Collision2D lastCollision;

  [[nodiscard]] int count(const std::string& what) const {
    int n = 0;
    for (const Entry& e : entries) n += e.what == what;
    return n;
  }
  [[nodiscard]] std::vector<std::string> whats() const {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.what);
    return out;
  }

  void onTriggerEnter2D(engine::Collider2D& o) override { add("trigger enter", o); }
  void onTriggerStay2D(engine::Collider2D& o) override { add("trigger stay", o); }
  void onTriggerExit2D(engine::Collider2D& o) override { add("trigger exit", o); }
  void onCollisionEnter2D(engine::Collision2D& c) override { addCollision("collision enter", c); }
  void onCollisionStay2D(engine::Collision2D& c) override { addCollision("collision stay", c); }
  void onCollisionExit2D(engine::Collision2D& c) override { addCollision("collision exit", c); }

 private:
  std::uint64_t stepNow() const { return engine::PhysicsWorld2D::of(world()).stepCount(); }
  void add(const char* what, engine::Collider2D& o) {
    entries.push_back({what, o.gameObject()->name(), o.tag(), stepNow()});
  }
  void addCollision(const char* what, engine::Collision2D& c) {
    entries.push_back({what, c.gameObject->name(), c.tag(), stepNow()});
    lastCollision = c;
  }
};

// Sets its body's velocity every frame, as the field's walkers do, once it has one to set.
class Walker : public engine::Component {
 public:
  engine::Vector2 velocity{};
  void update() override {
    if (velocity == engine::Vector2{}) return;
    if (auto* rb = getComponent<engine::Rigidbody2D>()) rb->setVelocity(velocity);
  }
};

class PhysicsFixture : public testing_support::WorldFixture {
 protected:
  engine::PhysicsWorld2D& physics() { return engine::PhysicsWorld2D::of(world()); }

  // A top-down walker: a dynamic circle without gravity, tagged, with a recorder.
  engine::GameObject* walker(const std::string& name, engine::Vector2 at, const std::string& tag = "Player",
                             float radius = 8) {
    auto* o = world().createObject(name);
    o->setTag(tag);
    o->transform().setPosition({at.x, at.y, 0});
    auto* rb = o->addComponent<engine::Rigidbody2D>();
    rb->gravityScale = 0;
    rb->fixedRotation = true;
    o->addComponent<engine::CircleCollider2D>()->radius = radius;
    o->addComponent<Recorder>();
    o->addComponent<Walker>();
    return o;
  }

  // A lone static box, a trigger unless told otherwise.
  engine::GameObject* box(const std::string& name, engine::Vector2 at, engine::Vector2 size,
                          const std::string& tag = "Switch", bool trigger = true) {
    auto* o = world().createObject(name);
    o->setTag(tag);
    o->transform().setPosition({at.x, at.y, 0});
    auto* c = o->addComponent<engine::BoxCollider2D>();
    c->size = size;
    c->isTrigger = trigger;
    o->addComponent<Recorder>();
    return o;
  }

  // Log lines of a level that contain `part`.
  std::size_t logged(engine::LogLevel level, std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries()) n += e.level == level && e.text.find(part) != std::string::npos;
    return n;
  }

  static Recorder& rec(engine::GameObject* o) { return *o->getComponent<Recorder>(); }
  static engine::Rigidbody2D& body(engine::GameObject* o) { return *o->getComponent<engine::Rigidbody2D>(); }
};

}  // namespace physics_test
