#pragma once
// The physics part of the example scene (assets/Templates/Examples/PhysicsDemo.json): a body that
// walks back and forth through a trigger, and a component that logs every contact notice.

#include <string>

#include "engine/core/component.hpp"

namespace Example {

// Walks its Rigidbody2D along x at `speed` units per second, turning back once it is more than
// `range` units either side of its parent, by setting the velocity every frame as the field's
// walkers do.
class DemoWalker : public engine::Component {
 public:
  float speed = 64;
  float range = 96;

  template <class V>
  void fields(V& v) {
    v("speed", speed);
    v("range", range);
  }
  void update() override;

 private:
  float direction_ = 1;
};

// Logs each enter and exit notice its object hears, naming the other object and its tag; stay
// notices are counted and the count is logged with the exit.
class ContactLogger : public engine::Component {
 public:
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerStay2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(engine::Collision2D& collision) override;
  void onCollisionStay2D(engine::Collision2D& collision) override;
  void onCollisionExit2D(engine::Collision2D& collision) override;

 private:
  void write(const std::string& what, const engine::GameObject& other);
  int stays_ = 0;
};

}  // namespace Example
