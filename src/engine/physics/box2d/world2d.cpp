#include "engine/physics/layer_masks.hpp"
#include "engine/physics/box2d/world2d.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.hpp"

namespace engine::detail {
namespace {

constexpr float kAngleEps = 1e-3f;    // degrees
constexpr float kMinColliderSize = 0.1f;  // units; below this Box2D's shapes degenerate

std::string where(const Component& c) { return "\"" + c.gameObject()->path() + "\""; }

// Transforms can lose a little to rounding on the way through parents; a real move is larger.
bool samePos(Vector2 a, Vector2 b) {
  float eps = 1e-3f + 1e-6f * (std::fabs(a.x) + std::fabs(a.y));
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

b2BodyType toB2Type(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: break;
  }
  return b2_staticBody;
}

bool finiteAtLeast(float v, float min) { return std::isfinite(v) && v >= min; }

}  // namespace

bool LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  auto* sa = reinterpret_cast<Collider2DState*>(a->GetUserData().pointer);
  auto* sb = reinterpret_cast<Collider2DState*>(b->GetUserData().pointer);
  return (masks_[sa->layer] >> sb->layer) & 1u;
}

void ApproachListener::BeginContact(b2Contact* c) {
  if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) return;
  out_.push_back({c->GetFixtureA(), c->GetFixtureB(), c->GetFixtureA()->GetBody()->GetLinearVelocity(),
                  c->GetFixtureB()->GetBody()->GetLinearVelocity()});
}

World2D::World2D(World& w) : world(w), b2(b2Vec2(0.0f, -9.81f)) {
  detail::setDefaultLayers(layerMasks);
  b2.SetContactFilter(&filter);
  b2.SetContactListener(&listener);
  b2BodyDef def;
  ground = b2.CreateBody(&def);
}

World2D::~World2D() {
  // The components stay behind (the World is being taken down); they just forget this world.
  for (auto& b : bodies) {
    b->owner->state_ = nullptr;
    b->owner->world2d_ = nullptr;
  }
  for (auto& c : colliders) {
    c->owner->state_ = nullptr;
    c->owner->world2d_ = nullptr;
  }
  for (auto& j : joints) {
    j->owner->state_ = nullptr;
    j->owner->world2d_ = nullptr;
    j->owner->joined_ = false;
  }
}

// ---- membership --------------------------------------------------------------------------------

void World2D::addBody(Rigidbody2D& rb) {
  auto b = std::make_unique<Body2D>();
  b->owner = &rb;
  b->object = rb.gameObject();
  rb.state_ = b.get();
  rb.world2d_ = this;
  bodies.push_back(std::move(b));
  // Colliders at and below it may belong to it now.
  for (Collider2D* c : rb.gameObject()->getComponentsInChildren<Collider2D>(true))
    if (c->state_) c->state_->needsHost = true;
}

void World2D::removeBody(Rigidbody2D& rb) {
  Body2D* b = rb.state_;
  if (!b) return;
  if (b->body) destroyBody(*b);
  rb.state_ = nullptr;
  rb.world2d_ = nullptr;
  // A body that comes back starts at rest where its transform is.
  rb.velocity_ = {};
  rb.angularVelocity_ = 0;
  rb.pendingForce_ = rb.pendingImpulse_ = {};
  rb.pendingTorque_ = rb.pendingAngularImpulse_ = 0;
  std::erase_if(bodies, [b](const std::unique_ptr<Body2D>& p) { return p.get() == b; });
}

void World2D::addCollider(Collider2D& c) {
  auto s = std::make_unique<Collider2DState>();
  s->owner = &c;
  s->serial = nextSerial++;
  c.state_ = s.get();
  c.world2d_ = this;
  colliders.push_back(std::move(s));
}

void World2D::removeCollider(Collider2D& c, bool notify) {
  Collider2DState* s = c.state_;
  if (!s) return;
  ++colliderRemovals;
  // Its pairs go first, so that notices given below see a world without it.
  std::vector<Touch2D> gone;
  std::erase_if(touching, [&](const Touch2D& t) {
    bool mine = std::uint32_t(t.key >> 32) == s->serial || std::uint32_t(t.key) == s->serial;
    if (mine) gone.push_back(t);
    return mine;
  });
  dropFixture(*s);
  if (s->lone && s->lone->body) b2.DestroyBody(s->lone->body);
  c.state_ = nullptr;
  c.world2d_ = nullptr;
  std::erase_if(colliders, [s](const std::unique_ptr<Collider2DState>& p) { return p.get() == s; });
  if (!notify || world.tearingDown()) return;
  for (const Touch2D& t : gone) {
    if (t.enteredA) deliver(NoticeKind::Exit, t, true);
    if (t.enteredB) deliver(NoticeKind::Exit, t, false);
  }
}

void World2D::addJoint(HingeJoint2D& j) {
  auto s = std::make_unique<Joint2D>();
  s->owner = &j;
  j.state_ = s.get();
  j.world2d_ = this;
  joints.push_back(std::move(s));
}

void World2D::removeJoint(HingeJoint2D& j) {
  Joint2D* s = j.state_;
  if (!s) return;
  dropJoint(*s);
  j.state_ = nullptr;
  j.world2d_ = nullptr;
  std::erase_if(joints, [s](const std::unique_ptr<Joint2D>& p) { return p.get() == s; });
}

// ---- the step ----------------------------------------------------------------------------------

void World2D::step(float dt) {
  ++steps;
  // Only bodies whose transforms changed since the last step are pushed to Box2D: a wall that
  // nothing moved costs a comparison of versions.
  for (auto& b : bodies) {
    bool moved = readFrame(*b);
    if (!b->body) {
      createBody(*b);
    } else {
      syncSettings(*b);
      if (moved) syncPose(*b);
    }
  }
  for (auto& c : colliders) syncCollider(*c);
  for (auto& b : bodies) {
    if (b->massDirty) applyMass(*b);
    applyPending(*b);
  }
  for (auto& j : joints) syncJoint(*j);

  b2.SetContinuousPhysics(needsSweeps(dt));
  approaches.clear();
  b2.Step(dt, 8, 3);

  writeBack();
  scanContacts();
  deliverStep();
}

bool World2D::readFrame(Body2D& b) {
  const Transform& t = b.object->transform();
  std::uint64_t version = t.version();
  if (b.framed && version == b.frameVersion) return false;  // the same world values as last time
  b.framed = true;
  b.frameVersion = version;
  b.matrix = t.localToWorldMatrix();
  const Matrix4& m = b.matrix;
  b.framePos = {m.at(0, 3), m.at(1, 3)};
  b.frameZ = m.at(2, 3);
  // A mirrored object (negative scale on one axis) is taken as flipped in x: its y axis then
  // still shows the turn.
  float det = m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0);
  b.frameAngle = det >= 0 ? std::atan2(m.at(1, 0), m.at(0, 0)) * kRadToDeg
                          : std::atan2(-m.at(0, 1), m.at(1, 1)) * kRadToDeg;
  return true;
}

void World2D::createBody(Body2D& b) {
  b2BodyDef def;
  if (b.owner) {
    Rigidbody2D& rb = *b.owner;
    b.type = rb.bodyType;
    b.mass = finiteAtLeast(rb.mass, 1e-6f) ? rb.mass : 1.0f;
    b.linearDrag = finiteAtLeast(rb.linearDrag, 0) ? rb.linearDrag : 0.0f;
    b.angularDrag = finiteAtLeast(rb.angularDrag, 0) ? rb.angularDrag : 0.0f;
    b.gravityScale = std::isfinite(rb.gravityScale) ? rb.gravityScale : 1.0f;
    b.fixedRotation = rb.fixedRotation;
    b.continuous = rb.continuous;
    if (b.mass != rb.mass || b.linearDrag != rb.linearDrag || b.angularDrag != rb.angularDrag ||
        b.gravityScale != rb.gravityScale) {
      Log::error(where(rb) + ": Engine.Rigidbody2D: mass must be above 0, drags at least 0 and all finite; "
                 "the defaults are used instead");
      b.warnedMass = true;
    }
    def.type = toB2Type(b.type);
    def.linearDamping = b.linearDrag;
    def.angularDamping = b.angularDrag;
    def.gravityScale = b.gravityScale;
    def.fixedRotation = b.fixedRotation;
    def.bullet = b.continuous;
    def.linearVelocity = toB2(rb.velocity_);
    def.angularVelocity = b.fixedRotation ? 0.0f : rb.angularVelocity_ * kDegToRad;
  } else {
    def.type = b2_staticBody;
    b.type = RigidbodyType2D::Static;
  }
  def.position = toB2(b.framePos);
  def.angle = b.frameAngle * kDegToRad;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&b);
  b.body = b2.CreateBody(&def);
  b.pos = b.framePos;
  b.angle = b.frameAngle;
  b.massDirty = true;
}

void World2D::destroyBody(Body2D& b) {
  dropJointsOf(b);
  for (Collider2DState* c : b.fixtures) {
    c->fixture = nullptr;
    c->built = false;
    c->host = nullptr;
    c->needsHost = true;
  }
  b.fixtures.clear();
  b2.DestroyBody(b.body);  // its fixtures and contacts go with it
  b.body = nullptr;
}

void World2D::syncSettings(Body2D& b) {
  Rigidbody2D& rb = *b.owner;
  if (rb.bodyType != b.type) {
    b.type = rb.bodyType;
    b.body->SetType(toB2Type(b.type));
    // SetType drops the body's contacts; this asks Box2D to find them again before the next step
    // rather than after it, so that a pair that goes on touching gives no exit notice.
    b.body->SetTransform(b.body->GetPosition(), b.body->GetAngle());
    b.massDirty = true;
  }
  bool bad = false;
  auto take = [&](float want, float& have, float min, auto apply) {
    if (want == have) return;
    if (!finiteAtLeast(want, min)) {
      bad = true;
      return;
    }
    have = want;
    apply();
  };
  take(rb.gravityScale, b.gravityScale, -1e30f, [&] {
    b.body->SetGravityScale(b.gravityScale);
    b.body->SetAwake(true);
  });
  take(rb.linearDrag, b.linearDrag, 0, [&] { b.body->SetLinearDamping(b.linearDrag); });
  take(rb.angularDrag, b.angularDrag, 0, [&] { b.body->SetAngularDamping(b.angularDrag); });
  take(rb.mass, b.mass, 1e-6f, [&] { b.massDirty = true; });
  if (bad && !b.warnedMass) {
    Log::error(where(rb) + ": Engine.Rigidbody2D: mass must be above 0, drags at least 0 and all finite; "
               "the last good values stay");
    b.warnedMass = true;
  }
  if (rb.fixedRotation != b.fixedRotation) {
    b.fixedRotation = rb.fixedRotation;
    b.body->SetFixedRotation(b.fixedRotation);
    b.massDirty = true;
  }
  if (rb.continuous != b.continuous) {
    b.continuous = rb.continuous;
    b.body->SetBullet(b.continuous);
  }
}

void World2D::syncPose(Body2D& b) {
  bool moved = !samePos(b.framePos, b.pos);
  float turn = std::remainder(b.frameAngle - b.angle, 360.0f);
  if (!moved && std::fabs(turn) <= kAngleEps) return;
  // Keep the angle continuous (Box2D's is unbounded), so that hinge angles do not jump a turn.
  teleport(b, b.framePos, b.angle + turn);
}

void World2D::teleport(Body2D& b, Vector2 pos, float angleDegrees) {
  b.body->SetTransform(toB2(pos), angleDegrees * kDegToRad);
  b.pos = pos;
  b.angle = angleDegrees;
  b.body->SetAwake(true);
  // What it leaves or lands on must notice too, even when asleep.
  for (b2ContactEdge* e = b.body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

void World2D::syncCollider(Collider2DState& c) {
  Collider2D& col = *c.owner;
  GameObject* object = col.gameObject();
  if (object->parent() != c.parent) c.needsHost = true;  // moved to another parent
  if (c.needsHost) {
    c.parent = object->parent();
    Body2D* want = nullptr;
    for (GameObject* o = object; o && !want; o = o->parent())
      if (auto* rb = o->getComponent<Rigidbody2D>(); rb && rb->state_ && rb->world2d_ == this) want = rb->state_;
    if (!want) {
      if (!c.lone) {
        c.lone = std::make_unique<Body2D>();
        c.lone->object = object;
      }
      want = c.lone.get();
    }
    if (want != c.host) {
      dropFixture(c);
      c.host = want;
      c.placed = false;
    }
    if (c.lone && want != c.lone.get()) {
      if (c.lone->body) b2.DestroyBody(c.lone->body);
      c.lone.reset();
    }
    c.needsHost = false;
  }
  Body2D& host = *c.host;
  if (&host == c.lone.get()) {
    bool moved = readFrame(host);
    if (!host.body) createBody(host);
    else if (moved) syncPose(host);
  }
  if (!host.body) return;

  // Where it sits on its body, and how big it is: worked out again only when its transform or its
  // body's has changed since.
  bool onHost = object == host.object;
  std::uint64_t ownVersion = onHost ? host.frameVersion : object->transform().version();
  if (!c.placed || c.placedVersion != ownVersion || c.placedHostVersion != host.frameVersion) {
    Matrix4 own = onHost ? host.matrix : object->transform().localToWorldMatrix();
    auto axis = [&](int col) {
      return std::sqrt(own.at(0, col) * own.at(0, col) + own.at(1, col) * own.at(1, col) + own.at(2, col) * own.at(2, col));
    };
    float det = own.at(0, 0) * own.at(1, 1) - own.at(0, 1) * own.at(1, 0);
    c.placedScale = {det < 0 ? -axis(0) : axis(0), axis(1)};
    c.placedPos = {};
    c.placedAngle = 0;
    if (!onHost) {
      Vector2 d = Vector2{own.at(0, 3), own.at(1, 3)} - host.framePos;
      float a = -host.frameAngle * kDegToRad;
      c.placedPos = {d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
      float ownAngle = det >= 0 ? std::atan2(own.at(1, 0), own.at(0, 0)) : std::atan2(-own.at(0, 1), own.at(1, 1));
      c.placedAngle = std::remainder(ownAngle * kRadToDeg - host.frameAngle, 360.0f);
    }
    c.placed = true;
    c.placedVersion = ownVersion;
    c.placedHostVersion = host.frameVersion;
  }
  const Vector2 scale = c.placedScale, relPos = c.placedPos;
  const float relAngle = c.placedAngle;
  ColliderShape2D shape = col.shape();
  int layer = std::clamp(object->layer(), 0, kLayerCount - 1);
  bool same = c.built && shape == c.shape && col.offset == c.offset && samePos(scale, c.scale) &&
              samePos(relPos, c.relPos) && std::fabs(relAngle - c.relAngle) <= kAngleEps &&
              col.isTrigger == c.trigger && col.friction == c.friction && col.bounciness == c.bounciness &&
              layer == c.layer;
  if (same) return;
  dropFixture(c);
  c.shape = shape;
  c.offset = col.offset;
  c.scale = scale;
  c.relPos = relPos;
  c.relAngle = relAngle;
  c.trigger = col.isTrigger;
  c.friction = col.friction;
  c.bounciness = col.bounciness;
  c.layer = layer;
  buildFixture(c);
}

void World2D::buildFixture(Collider2DState& c) {
  c.built = true;
  Collider2D& col = *c.owner;
  Body2D& host = *c.host;
  Vector2 off{c.offset.x * c.scale.x, c.offset.y * c.scale.y};
  float ra = c.relAngle * kDegToRad;
  Vector2 centre = c.relPos + Vector2{off.x * std::cos(ra) - off.y * std::sin(ra), off.x * std::sin(ra) + off.y * std::cos(ra)};

  b2PolygonShape box;
  b2CircleShape circle;
  b2Shape* shape = nullptr;
  bool ok = std::isfinite(centre.x) && std::isfinite(centre.y);
  std::string what;
  if (c.shape.kind == ColliderShape2D::Kind::Box) {
    float w = std::fabs(c.shape.size.x * c.scale.x), h = std::fabs(c.shape.size.y * c.scale.y);
    ok = ok && finiteAtLeast(w, kMinColliderSize) && finiteAtLeast(h, kMinColliderSize);
    what = "Engine.BoxCollider2D.size: a box needs a width and height of at least 0.1 units (after the "
           "transform's scale), found " + std::to_string(w) + " × " + std::to_string(h);
    box.SetAsBox(w * 0.5f / kPpm, h * 0.5f / kPpm, toB2(centre), ra);
    shape = &box;
    c.inner = std::min(w, h) * 0.5f;
    c.thickness = std::min(w, h);
    c.reach = centre.length() + 0.5f * std::sqrt(w * w + h * h);
  } else {
    float r = std::fabs(c.shape.radius) * std::max(std::fabs(c.scale.x), std::fabs(c.scale.y));
    ok = ok && std::isfinite(c.shape.radius) && c.shape.radius > 0 && finiteAtLeast(r, kMinColliderSize * 0.5f);
    // The radius as written, so a negative one reads as negative in the message.
    what = "Engine.CircleCollider2D.radius: a circle needs a radius of at least 0.05 units (after the "
           "transform's scale), found " +
           formatNumber(std::copysign(r, c.shape.radius));
    circle.m_radius = r / kPpm;
    circle.m_p = toB2(centre);
    shape = &circle;
    c.inner = r;
    c.thickness = 2 * r;
    c.reach = centre.length() + r;
  }
  if (!ok) {
    // Left out of the world until the content fixes it; reported once.
    if (!c.reportedBadShape) Log::error(where(col) + ": " + what + "; the collider touches nothing");
    c.reportedBadShape = true;
    return;
  }
  b2FixtureDef def;
  def.shape = shape;
  def.density = 1;  // the body's mass is set from the Rigidbody2D afterwards
  def.friction = std::isfinite(c.friction) ? std::clamp(c.friction, 0.0f, 1.0f) : 0.4f;
  def.restitution = std::isfinite(c.bounciness) ? std::clamp(c.bounciness, 0.0f, 1.0f) : 0.0f;
  def.isSensor = c.trigger;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
  c.fixture = host.body->CreateFixture(&def);
  host.fixtures.push_back(&c);
  host.massDirty = true;
  // Box2D does not update a contact while its bodies sleep, so a body resting where a trigger comes
  // (back) into the world would never hear it: wake what lies under it.
  if (c.trigger && host.body->IsEnabled()) {
    struct Waker : b2QueryCallback {
      b2Body* self;
      bool ReportFixture(b2Fixture* f) override {
        if (b2Body* b = f->GetBody(); b != self && b->GetType() != b2_staticBody) b->SetAwake(true);
        return true;
      }
    } waker;
    waker.self = host.body;
    b2.QueryAABB(&waker, c.fixture->GetAABB(0));
  }
}

void World2D::dropFixture(Collider2DState& c) {
  c.built = false;
  if (!c.fixture) return;
  c.host->body->DestroyFixture(c.fixture);
  std::erase(c.host->fixtures, &c);
  c.host->massDirty = true;
  c.fixture = nullptr;
}

void World2D::applyMass(Body2D& b) {
  b.massDirty = false;
  if (!b.owner || !b.body || b.type != RigidbodyType2D::Dynamic) return;  // Box2D gives those no mass
  b.body->ResetMassData();
  b2MassData md;
  b.body->GetMassData(&md);
  if (md.mass > 0) {
    // The same shape of inertia, scaled to the body's mass.
    md.I *= b.mass / md.mass;
    md.mass = b.mass;
  } else {
    md.mass = b.mass;
    md.center.SetZero();
    md.I = 0;
  }
  b.body->SetMassData(&md);
}

void World2D::applyPending(Body2D& b) {
  if (!b.owner || !b.body) return;
  Rigidbody2D& rb = *b.owner;
  if (b.type == RigidbodyType2D::Dynamic) {
    constexpr float kPpm2 = kPpm * kPpm;
    b.forceSum += rb.pendingForce_.length();
    b.torqueSum += std::fabs(rb.pendingTorque_);
    if (rb.pendingForce_ != Vector2{}) b.body->ApplyForceToCenter(toB2(rb.pendingForce_), true);
    if (rb.pendingImpulse_ != Vector2{}) b.body->ApplyLinearImpulseToCenter(toB2(rb.pendingImpulse_), true);
    if (rb.pendingTorque_ != 0) b.body->ApplyTorque(rb.pendingTorque_ / kPpm2, true);
    if (rb.pendingAngularImpulse_ != 0) b.body->ApplyAngularImpulse(rb.pendingAngularImpulse_ / kPpm2, true);
  }
  rb.pendingForce_ = rb.pendingImpulse_ = {};
  rb.pendingTorque_ = rb.pendingAngularImpulse_ = 0;
}

bool World2D::needsSweeps(float dt) {
  // Box2D sweeps every dynamic body against static and kinematic shapes when its continuous
  // collision is on, and in a crowded step that costs more than the rest of the step. A body that
  // moves less in a step than its own half-size plus half the thinnest wall cannot pass through a
  // wall (its centre is still on the near side, and it is pushed back). A push during the step
  // can give a body up to about twice the speed of what pushed it, so the sweeps are on when
  // twice the farthest move of any body reaches the smallest such room, and whenever a body
  // marked continuous (swept against other bodies too) is awake.
  constexpr float kUnset = std::numeric_limits<float>::infinity();
  for (auto& b : bodies) {
    b->innerSize = kUnset;
    b->outerReach = 0;
    b->motorSpin = 0;
  }
  float thinnest = kUnset;         // solid shapes that do not give way: static and kinematic
  float smallestDynamic = kUnset;  // half-sizes of solid shapes on dynamic bodies
  for (auto& c : colliders) {
    if (!c->fixture || c->trigger) continue;  // triggers are never swept
    Body2D& h = *c->host;
    h.innerSize = std::min(h.innerSize, c->inner);
    h.outerReach = std::max(h.outerReach, c->reach);
    if (h.type == RigidbodyType2D::Dynamic) smallestDynamic = std::min(smallestDynamic, c->inner);
    else thinnest = std::min(thinnest, c->thickness);
  }
  for (auto& j : joints) {
    if (!j->joint || !j->joint->IsMotorEnabled()) continue;
    float spin = std::fabs(j->joint->GetMotorSpeed());
    if (j->bodyA) j->bodyA->motorSpin += spin;
    if (j->bodyB) j->bodyB->motorSpin += spin;
  }
  const float gravity = fromB2(b2.GetGravity()).length();
  bool bullet = false;
  float farthest = 0;  // units, in this step
  for (auto& b : bodies) {
    float force = b->forceSum, torque = b->torqueSum;
    b->forceSum = b->torqueSum = 0;
    b->awakeBefore = b->body && b->body->IsAwake();
    // Asleep, it does not move; without a solid shape, it touches nothing.
    if (!b->awakeBefore || b->type == RigidbodyType2D::Static || b->innerSize == kUnset) continue;
    bool dynamic = b->type == RigidbodyType2D::Dynamic;
    bullet = bullet || (dynamic && b->continuous);
    float speed = fromB2(b->body->GetLinearVelocity()).length();
    float spin = std::fabs(b->body->GetAngularVelocity()) + b->motorSpin;
    if (dynamic) {
      speed += dt * (gravity * std::fabs(b->gravityScale) + force / b->mass);
      float inertia = b->body->GetInertia();
      if (inertia > 0) spin += dt * torque / (kPpm * kPpm) / inertia;
    }
    float travel = (speed + spin * b->outerReach) * dt;
    farthest = std::isfinite(travel) ? std::max(farthest, travel) : kUnset;
  }
  if (bullet) return true;
  if (smallestDynamic == kUnset || thinnest == kUnset) return false;  // nothing to pass through
  return 2 * farthest >= smallestDynamic + thinnest * 0.5f;
}

void World2D::writeBack() {
  order.clear();
  bool nested = false;
  for (auto& b : bodies) {
    // A body asleep before and after the step has not moved.
    if (!b->body || b->type == RigidbodyType2D::Static || (!b->awakeBefore && !b->body->IsAwake())) continue;
    int depth = 0;
    for (GameObject* p = b->object->parent(); p; p = p->parent()) ++depth;
    b->depth = depth;
    nested = nested || depth > 0;
    order.push_back(b.get());
  }
  // Parents first: writing a parent moves its children, whose own bodies then set them right.
  if (nested) std::stable_sort(order.begin(), order.end(), [](Body2D* x, Body2D* y) { return x->depth < y->depth; });
  for (Body2D* b : order) {
    Vector2 p = fromB2(b->body->GetPosition());
    float a = b->body->GetAngle() * kRadToDeg;
    bool moved = !samePos(p, b->pos);
    bool turned = std::fabs(a - b->angle) > kAngleEps;
    if (!moved && !turned) continue;
    // Only what was written counts as exchanged: a move too small to write is left to add up.
    Transform& t = b->object->transform();
    if (moved) {
      t.setPosition({p.x, p.y, b->frameZ});
      b->pos = p;
    }
    if (turned) {
      t.setRotation(Quaternion::angleAxis(a, {0, 0, 1}));
      b->angle = a;
    }
  }
}

void World2D::refilterAll() {
  for (auto& c : colliders)
    if (c->fixture) c->fixture->Refilter();
}

}  // namespace engine::detail
