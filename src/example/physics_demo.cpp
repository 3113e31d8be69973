// The physics part of the example scene.
#include "example/physics_demo.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

PAWPARADE_REGISTER_COMPONENT(Example::DemoWalker, "Example.DemoWalker");
PAWPARADE_REGISTER_COMPONENT(Example::ContactLogger, "Example.ContactLogger");

namespace Example {

void DemoWalker::update() {
  auto* body = getComponent<engine::Rigidbody2D>();
  // Without a Rigidbody2D the object stays where it is.
  if (!body) return;
  float x = transform().localPosition().x;
  // Between the limits neither branch applies and the direction is kept. With range 96, passing 96
  // turns it to -1, and it stays so until x falls below -96.
  if (x > range) direction_ = -1;
  else if (x < -range) direction_ = 1;
  // At 60 frames per second, 60 * deltaTime is 1 and the velocity equals speed.
  body->setVelocity({direction_ * speed * 60 * world().time().deltaTime, 0});
}

void ContactLogger::write(const std::string& what, const engine::GameObject& other) {
  engine::Log::info(gameObject()->path() + ": " + what + " " + other.name() + " (tag " + other.tag() + ")");
}

void ContactLogger::onTriggerEnter2D(engine::Collider2D& other) {
  // Triggers and collisions share this one counter and any enter restarts it, so an exit reports
  // the stays since the latest enter of either kind, whichever object they came from.
  stays_ = 0;
  write("trigger enter", *other.gameObject());
}

void ContactLogger::onTriggerStay2D(engine::Collider2D&) { ++stays_; }

void ContactLogger::onTriggerExit2D(engine::Collider2D& other) {
  write("trigger exit after " + std::to_string(stays_) + " stay notices from", *other.gameObject());
}

void ContactLogger::onCollisionEnter2D(engine::Collision2D& c) {
  stays_ = 0;
  write("collision enter", *c.gameObject);
}

void ContactLogger::onCollisionStay2D(engine::Collision2D&) { ++stays_; }

void ContactLogger::onCollisionExit2D(engine::Collision2D& c) {
  write("collision exit after " + std::to_string(stays_) + " stay notices from", *c.gameObject);
}

}  // namespace Example
