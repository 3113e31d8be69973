/*
 * Ties scene components to a Bullet world and advances both together. Components register light
 * records, and the Bullet objects behind them are made lazily: any change marks a record dirty,
 * and the next step remakes its body before simulating. A step settles which body carries each
 * collider, pushes scene changes into Bullet, simulates once, writes moved poses back and then
 * reports new contacts. Poses last exchanged are remembered on both ways, so that the engine's own
 * writes are not mistaken for outside moves. Lengths cross the border through toBt and fromBt,
 * which convert between units and metres.
 */
#include "engine/physics/layer_masks.hpp"
#include "engine/physics/bullet/world3d.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"

namespace engine::detail {
namespace {

constexpr float kMinPiece = 0.1f;     // units; smaller boxes degenerate
constexpr float kTouching = 0.005f;   // metres; Bullet keeps points a little apart before they touch

std::string where(const Component& c) { return "\"" + c.gameObject()->path() + "\""; }

bool samePos(Vector3 a, Vector3 b) {
  // The tolerance grows with the coordinates, as float spacing does: near the origin it is about
  // 0.001, at (1000, 0, 0) it is 0.001 + 0.001 = 0.002.
  float eps = 1e-3f + 1e-6f * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z));
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Component by component (q and -q are the same turn): a dot product near 1 cannot tell a real
// turn from rounding in float, and a false "moved" would teleport the body and keep it awake.
bool sameRot(const Quaternion& a, const Quaternion& b) {
  // Example: (0, 0, 0, 1) against (0, 0, 0, -1) gives a dot product of -1, so s is -1 and every
  // difference comes out as 0.
  float s = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0 ? -1.0f : 1.0f;
  constexpr float eps = 1e-5f;  // about 0.001 degrees
  return std::fabs(a.x - s * b.x) <= eps && std::fabs(a.y - s * b.y) <= eps && std::fabs(a.z - s * b.z) <= eps &&
         std::fabs(a.w - s * b.w) <= eps;
}

btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// Rotations need no unit conversion, unlike positions. Bullet stores a matrix, so the quaternion
// is derived from it and normalised to shed rounding.
Quaternion fromBt(const btQuaternion& q) { return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized(); }

// The smaller serial goes into the high half, so both orders give one key: (7, 3) and (3, 7) both
// become 3 << 32 | 7.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

bool finiteAtLeast(float v, float min) { return std::isfinite(v) && v >= min; }

}  // namespace

bool LayerFilter3D::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // An installed callback replaces Bullet's own group and mask test, so that test is repeated here
  // before the layers are asked.
  bool collides = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                  (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
  if (!collides) return false;
  auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
  auto* ba = static_cast<Body3D*>(oa->getUserPointer());
  auto* bb = static_cast<Body3D*>(ob->getUserPointer());
  if (!ba || !bb) return true;
  // Only the first body's row is read, so the table has to be symmetric for the answer not to
  // depend on the order. Layers 3 and 5 read bit 5 of masks_[3]. The index stays in range because
  // placeCollider clamps the layer.
  return (masks_[ba->layer] >> bb->layer) & 1u;
}

World3D::World3D(World& w) : world(w) {
  // Masks and filter are in place before any body is added, since Bullet consults the filter while
  // pairs form.
  detail::setDefaultLayers(layerMasks);
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(toBt(gravity));
}

World3D::~World3D() {
  // The records are declared after the dynamics world and so are destroyed before it; bodies must
  // leave it here, or it would hold dangling pointers. Clearing the back-pointers keeps components
  // that outlive this world from calling into it.
  for (auto& b : bodies) {
    if (b->body) dynamics.removeRigidBody(b->body.get());
    b->owner->state_ = nullptr;
    b->owner->world3d_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->lone && c->lone->body) dynamics.removeRigidBody(c->lone->body.get());
    c->owner->state_ = nullptr;
    c->owner->world3d_ = nullptr;
  }
}

// ---- membership --------------------------------------------------------------------------------

void World3D::addBody(Rigidbody3D& rb) {
  // Only registers the component: the record starts dirty, so the Bullet body appears in the next
  // step. Until then, velocities and forces wait on the component and rebuild picks them up.
  auto b = std::make_unique<Body3D>();
  b->owner = &rb;
  b->object = rb.gameObject();
  // The serial identifies the body in contact keys. It stays the same when the Bullet body is
  // remade, which lets a contact outlive a rebuild.
  b->serial = nextSerial++;
  rb.state_ = b.get();
  rb.world3d_ = this;
  bodies.push_back(std::move(b));
  // Colliders at or below this object may now have a nearer body than their present host, so they
  // must search again.
  for (Collider3D* c : rb.gameObject()->getComponentsInChildren<Collider3D>(true))
    if (c->state_) c->state_->needsHost = true;
}

void World3D::removeBody(Rigidbody3D& rb) {
  Body3D* b = rb.state_;
  if (!b) return;
  destroyBody(*b);
  // The record is about to be freed, so no collider may keep pointing at it; each finds another
  // body, or becomes a lone static one, in the next step.
  for (Collider3DState* c : b->colliders) {
    c->host = nullptr;
    c->needsHost = true;
  }
  rb.state_ = nullptr;
  rb.world3d_ = nullptr;
  rb.velocity_ = rb.angularVelocity_ = rb.pendingForce_ = rb.pendingImpulse_ = {};
  std::erase_if(bodies, [b](const std::unique_ptr<Body3D>& p) { return p.get() == b; });
}

void World3D::addCollider(Collider3D& c) {
  auto s = std::make_unique<Collider3DState>();
  s->owner = &c;
  c.state_ = s.get();
  c.world3d_ = this;
  colliders.push_back(std::move(s));
}

void World3D::removeCollider(Collider3D& c) {
  Collider3DState* s = c.state_;
  if (!s) return;
  // The host keeps its old shape until the next step remakes it without this collider. A lone body
  // is its own host, and destroyBody takes it out at once.
  if (s->host) {
    std::erase(s->host->colliders, s);
    s->host->dirty = true;
  }
  if (s->lone) destroyBody(*s->lone);
  c.state_ = nullptr;
  c.world3d_ = nullptr;
  std::erase_if(colliders, [s](const std::unique_ptr<Collider3DState>& p) { return p.get() == s; });
}

void World3D::setGravity(Vector3 g) {
  gravity = g;
  dynamics.setGravity(toBt(g));
  // Bodies opt out of Bullet's world gravity in rebuild, so each must be given the new value
  // itself. This also wakes sleepers, which would otherwise hang where they are.
  for (auto& b : bodies) applyGravity(*b);
}

// ---- the step ----------------------------------------------------------------------------------

void World3D::step(float dt) {
  ++steps;
  // Colliders go first because placing one can mark its host dirty, and the loops below must see
  // that mark to remake the body within this same step.
  for (auto& c : colliders) placeCollider(*c);
  for (auto& b : bodies) {
    if (b->dirty) {
      rebuild(*b);
    } else {
      // May find a change that needs a new body, hence the second look at dirty. A rebuild already
      // takes the current pose, so syncPose is needed only without one.
      syncSettings(*b);
      if (b->dirty) rebuild(*b);
      else syncPose(*b);
    }
    limitSpin(*b);
  }
  for (auto& c : colliders) {
    if (!c->lone) continue;
    if (c->lone->dirty) rebuild(*c->lone);
    else syncPose(*c->lone);
  }
  // Must be noted before simulating: a body that moves and falls asleep during the step still has
  // a last pose to write back.
  for (auto& b : bodies) b->activeBefore = b->body && b->body->isActive();
  dynamics.stepSimulation(dt, 0);  // exactly one step of dt
  // Contacts and torques in the step can push the spin past its limit again, so it is cut once
  // more after the simulation.
  for (auto& b : bodies) limitSpin(*b);
  writeBack();
  scanAndDeliver();
}

void World3D::placeCollider(Collider3DState& c) {
  Collider3D& col = *c.owner;
  if (col.gameObject()->parent() != c.parent) c.needsHost = true;  // moved to another parent
  if (c.needsHost) {
    Body3D* want = nullptr;
    // Walks upwards from the collider's own object, so the nearest registered body wins. A
    // Rigidbody3D without a state, or one belonging to another world, is passed over.
    for (GameObject* o = col.gameObject(); o && !want; o = o->parent())
      if (auto* rb = o->getComponent<Rigidbody3D>(); rb && rb->state_ && rb->world3d_ == this) want = rb->state_;
    c.parent = col.gameObject()->parent();
    // With no body above it, the collider carries one itself. That record has no owner, which
    // makes rebuild give it mass 0 and so a static body.
    if (!want) {
      if (!c.lone) {
        c.lone = std::make_unique<Body3D>();
        c.lone->object = col.gameObject();
        c.lone->serial = nextSerial++;
      }
      want = c.lone.get();
    }
    // Both hosts change shape, the one losing the collider and the one gaining it, so both are
    // marked for a rebuild.
    if (want != c.host) {
      if (c.host) {
        std::erase(c.host->colliders, &c);
        c.host->dirty = true;
      }
      c.host = want;
      want->colliders.push_back(&c);
      want->dirty = true;
    }
    // A real body has taken over, so the lone one must leave Bullet before its record is freed.
    if (c.lone && want != c.lone.get()) {
      destroyBody(*c.lone);
      c.lone.reset();
    }
    c.needsHost = false;
  }
  // Any change of what it is made of remakes its body.
  std::vector<BoxPiece3D>& pieces = pieceScratch;
  // The buffer is reused between calls to save allocations, and pieces() appends, so old entries
  // must go first.
  pieces.clear();
  col.pieces(pieces);
  Vector3 scale = col.transform().lossyScale();
  int layer = std::clamp(col.gameObject()->layer(), 0, kLayerCount - 1);
  // A collider on a child object: where it sits relative to its body.
  Vector3 relPos{};
  Quaternion relRot{};
  // Measured in the body's own frame, so moving or turning the whole family changes nothing and
  // causes no rebuild. Body at (100, 0, 0) and child at (110, 0, 0) give (10, 0, 0); after both
  // shift by 50 it is still (10, 0, 0).
  if (col.gameObject() != c.host->object) {
    Transform& bt = c.host->object->transform();
    Quaternion inv = bt.rotation().inverse();
    relPos = inv * (col.transform().position() - bt.position());
    relRot = inv * col.transform().rotation();
  }
  if (pieces != c.pieces || !(col.center == c.center) || !samePos(scale, c.scale) || col.friction != c.friction ||
      col.bounciness != c.bounciness || layer != c.host->layer || !samePos(relPos, c.relPos) ||
      !sameRot(relRot, c.relRot)) {
    c.relPos = relPos;
    c.relRot = relRot;
    c.pieces = pieces;
    c.center = col.center;
    c.scale = scale;
    c.friction = col.friction;
    c.bounciness = col.bounciness;
    c.host->layer = layer;
    c.host->dirty = true;
  }
}

void World3D::rebuild(Body3D& b) {
  // Makes the Bullet body from scratch out of the record, its colliders and its component. An
  // existing body's velocities are carried over, so a change of shape or mass does not stop it.
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  bool had = b.body != nullptr;
  if (had) {
    linear = b.body->getLinearVelocity();
    angular = b.body->getAngularVelocity();
  }
  destroyBody(b, false);  // the same body made anew: what it touched, it still touches
  b.dirty = false;

  // The shape: one box alone, or a compound of every piece of every collider.
  Transform& t = b.object->transform();
  // Recording the pose used here keeps the next syncPose from taking it for an outside move.
  b.poseVersion = t.version();
  b.posed = true;
  b.pos = t.position();
  b.rot = t.rotation();
  btTransform bodyPose(toBt(b.rot), toBt(b.pos));

  auto compound = std::make_unique<btCompoundShape>();
  btBoxShape* single = nullptr;
  int count = 0;
  float friction = 0.6f, bounciness = 0;
  for (Collider3DState* c : b.colliders) {
    // A collider on a child object sits where it was placed relative to the body.
    btTransform placed = btTransform::getIdentity();
    GameObject* own = c->owner->gameObject();
    if (own != b.object) {
      Transform& ct = own->transform();
      placed = bodyPose.inverse() * btTransform(toBt(ct.rotation()), toBt(ct.position()));
    }
    // One Bullet body has one friction and one bounciness. They come from the first collider with
    // a usable piece: count stays 0 while pieces are refused, so the next collider then replaces
    // the values.
    if (count == 0 && !b.colliders.empty()) {
      friction = std::isfinite(c->friction) ? std::clamp(c->friction, 0.0f, 1.0f) : 0.6f;
      bounciness = std::isfinite(c->bounciness) ? std::clamp(c->bounciness, 0.0f, 1.0f) : 0.0f;
    }
    for (const BoxPiece3D& p : c->pieces) {
      Vector3 half = Vector3::scale(p.size, c->scale) * 0.5f;
      // A mirrored scale gives negative extents: size 16 at scale -2 is -16 as a half side, used
      // as 16.
      half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
      Vector3 centre = Vector3::scale(p.centre + c->center, c->scale);
      float smallest = std::min({half.x, half.y, half.z}) * 2;
      if (!finiteAtLeast(smallest, kMinPiece) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
          !std::isfinite(centre.z)) {
        if (!c->reportedBad)
          Log::error(where(*c->owner) + ": a 3D collider piece needs sides of at least 0.1 units (after the "
                     "transform's scale); that piece is left out");
        c->reportedBad = true;
        continue;
      }
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Bullet keeps a margin inside each box; it must stay well below the box's size.
      box->setMargin(std::min(0.04f, smallest / kPpm3 * 0.1f));
      btTransform local = placed * btTransform(toBt(p.rotation), toBt(centre));
      // A bare box has no offset of its own, so it can stand alone only when centred and unturned
      // on the body's object. Anything else needs the compound to place it.
      bool plain = centre == Vector3{} && p.rotation == Quaternion{} && own == b.object;
      if (count == 0 && plain) single = box.get();
      else single = nullptr;
      compound->addChildShape(local, box.get());
      // The compound does not own its children, so the record keeps the boxes alive. That also
      // lets an unused compound go at the end while its box stays in use.
      b.shapes.push_back(std::move(box));
      ++count;
    }
  }
  btCollisionShape* shape;
  if (count == 1 && single) {
    shape = single;
  } else if (count == 0) {
    auto empty = std::make_unique<btEmptyShape>();
    shape = empty.get();
    b.shapes.push_back(std::move(empty));
  } else {
    shape = compound.get();
    b.shapes.push_back(std::move(compound));
  }

  float mass = 0;
  b.kinematic = false;
  if (b.owner) {
    Rigidbody3D& rb = *b.owner;
    // The raw settings are kept beside the corrected ones for syncSettings to compare. With a mass
    // of -1 the body uses 1 but remembers -1; comparing against 1 would cause a rebuild in each
    // step.
    b.askedMass = rb.mass;
    b.askedDrag = rb.drag;
    b.askedAngularDrag = rb.angularDrag;
    b.mass = finiteAtLeast(rb.mass, 1e-6f) ? rb.mass : 1.0f;
    b.drag = finiteAtLeast(rb.drag, 0) ? std::min(rb.drag, 1.0f) : 0.0f;
    b.angularDrag = finiteAtLeast(rb.angularDrag, 0) ? std::min(rb.angularDrag, 1.0f) : 0.0f;
    if ((b.mass != rb.mass || b.drag != rb.drag || b.angularDrag != rb.angularDrag) && !b.warned) {
      Log::error(where(rb) + ": Engine.Rigidbody3D: mass must be above 0 and the drags 0 … 1; the nearest good "
                 "values are used");
      b.warned = true;
    }
    b.useGravity = rb.useGravity;
    b.kinematic = rb.isKinematic;
    mass = b.kinematic ? 0.0f : b.mass;
  }
  btVector3 inertia(0, 0, 0);
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = bodyPose;
  info.m_friction = friction;
  info.m_restitution = bounciness;
  info.m_linearDamping = b.drag;
  info.m_angularDamping = b.angularDrag;
  b.body = std::make_unique<btRigidBody>(info);
  // Set before the body is added, because the layer filter reads it as soon as pairs form.
  b.body->setUserPointer(&b);
  if (b.kinematic) {
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->setActivationState(DISABLE_DEACTIVATION);
  }
  // Without this flag, adding the body would give it the world's gravity and useGravity could not
  // switch it off.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  dynamics.addRigidBody(b.body.get());
  applyGravity(b);
  if (b.owner && mass > 0) {
    Rigidbody3D& rb = *b.owner;
    // A remade body continues with Bullet's velocities; a first one starts from those stored on
    // the component. Angular velocity is in radians and is not scaled by units per metre.
    if (had) {
      b.body->setLinearVelocity(linear);
      b.body->setAngularVelocity(angular);
    } else {
      b.body->setLinearVelocity(toBt(rb.velocity_));
      b.body->setAngularVelocity({rb.angularVelocity_.x, rb.angularVelocity_.y, rb.angularVelocity_.z});
    }
    if (!(rb.pendingForce_ == Vector3{})) b.body->applyCentralForce(toBt(rb.pendingForce_));
    if (!(rb.pendingImpulse_ == Vector3{})) b.body->applyCentralImpulse(toBt(rb.pendingImpulse_));
    // Cleared once handed over, so that a later rebuild does not apply the same push twice.
    rb.pendingForce_ = rb.pendingImpulse_ = {};
  }
}

void World3D::destroyBody(Body3D& b, bool forget) {
  // The body points at its shapes, so it goes first. Callers that end the body's life also forget
  // its contacts; rebuild keeps them, or resting bodies would get a second enter notice.
  if (b.body) {
    dynamics.removeRigidBody(b.body.get());
    b.body.reset();
  }
  b.shapes.clear();
  b.dirty = true;
  if (forget) forgetPairs(b.serial);
}

void World3D::forgetPairs(std::uint32_t serial) {
  // The serial may sit in either half of a key. Erasing leaves the rest in order, which the binary
  // search in scanAndDeliver relies on.
  std::erase_if(touching, [serial](std::uint64_t k) {
    return std::uint32_t(k >> 32) == serial || std::uint32_t(k) == serial;
  });
}

void World3D::applyGravity(Body3D& b) {
  if (!b.body) return;
  b.body->setGravity(b.useGravity && b.owner ? toBt(gravity) : btVector3(0, 0, 0));
  b.body->activate(true);
}

void World3D::syncSettings(Body3D& b) {
  // Runs only for bodies that have an owner and are not dirty, so a Bullet body exists. Mass and
  // the kinematic switch need a rebuild because the inertia depends on them; gravity and drag are
  // changed in place.
  Rigidbody3D& rb = *b.owner;
  if (rb.isKinematic != b.kinematic || rb.mass != b.askedMass) {
    b.dirty = true;
    return;
  }
  if (rb.useGravity != b.useGravity) {
    b.useGravity = rb.useGravity;
    applyGravity(b);
  }
  if (rb.drag != b.askedDrag || rb.angularDrag != b.askedAngularDrag) {
    // Noted before the check, so a bad value is reported once when it is set rather than in each
    // step.
    b.askedDrag = rb.drag;
    b.askedAngularDrag = rb.angularDrag;
    if (!finiteAtLeast(rb.drag, 0) || !finiteAtLeast(rb.angularDrag, 0)) {
      Log::error(where(rb) + ": Engine.Rigidbody3D: the drags must be 0 … 1; the last good values stay");
      return;
    }
    b.drag = std::min(rb.drag, 1.0f);
    b.angularDrag = std::min(rb.angularDrag, 1.0f);
    b.body->setDamping(b.drag, b.angularDrag);
  }
}

void World3D::syncPose(Body3D& b) {
  if (!b.body) return;
  Transform& t = b.object->transform();
  std::uint64_t version = t.version();
  if (b.posed && version == b.poseVersion) return;  // nothing moved it since the last look
  b.poseVersion = version;
  b.posed = true;
  Vector3 pos = t.position();
  Quaternion rot = t.rotation();
  // writeBack moves transforms too. Comparing with the last exchanged pose recognises those writes
  // and avoids waking the body for them.
  if (samePos(pos, b.pos) && sameRot(rot, b.rot)) return;
  btTransform tf(toBt(rot), toBt(pos));
  b.body->setWorldTransform(tf);
  // Bullet works out a kinematic body's velocity from the gap between these two poses; setting
  // both makes the move a plain jump.
  b.body->setInterpolationWorldTransform(tf);
  if (b.body->isStaticObject()) dynamics.updateSingleAabb(b.body.get());
  b.body->activate(true);
  b.pos = pos;
  b.rot = rot;
}

void World3D::limitSpin(Body3D& b) {
  if (!b.body || !b.owner || b.kinematic) return;
  float max = b.owner->maxAngularVelocity;
  // A negative or non-finite limit means no limit, while 0 stops the spin altogether.
  if (!std::isfinite(max) || max < 0) return;
  btVector3 w = b.body->getAngularVelocity();
  float len = w.length();
  // Shortens the vector and keeps its axis: a spin of 20 with a limit of 5 is multiplied by 0.25.
  if (len > max && len > 0) b.body->setAngularVelocity(w * (max / len));
}

void World3D::writeBack() {
  order.clear();
  bool nested = false;
  for (auto& b : bodies) {
    // A body asleep before and after the step has not moved.
    if (!b->body || b->kinematic || (!b->activeBefore && !b->body->isActive())) continue;
    int depth = 0;
    for (GameObject* p = b->object->parent(); p; p = p->parent()) ++depth;
    b->depth = depth;
    nested = nested || depth > 0;
    order.push_back(b.get());
  }
  // Parents are written before children: moving a parent carries its children along, so a child's
  // world pose must be set afterwards to hold.
  if (nested) std::stable_sort(order.begin(), order.end(), [](Body3D* x, Body3D* y) { return x->depth < y->depth; });
  for (Body3D* b : order) {
    const btTransform& tf = b->body->getWorldTransform();
    Vector3 pos = engine::detail::fromBt(tf.getOrigin());
    Quaternion rot = fromBt(tf.getRotation());
    bool moved = !samePos(pos, b->pos), turned = !sameRot(rot, b->rot);
    if (!moved && !turned) continue;
    // Only what was written counts as exchanged: a turn too small to write is left to add up.
    Transform& t = b->object->transform();
    if (moved) {
      t.setPosition(pos);
      b->pos = pos;
    }
    if (turned) {
      t.setRotation(rot);
      b->rot = rot;
    }
  }
}

void World3D::scanAndDeliver() {
  // A pair enters when it touches now and its key was not in the list left by the previous step.
  // These raw pointers are used only until the notices are gathered, before any component is
  // called.
  struct Enter {
    std::uint64_t key;
    Body3D* a;
    Body3D* b;
    const btPersistentManifold* manifold;
  };
  std::vector<Enter> enters;
  scratch.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    bool touches = false;
    // Distances are in metres and negative when overlapping: a gap of 0.003 counts as touching,
    // 0.01 does not.
    for (int p = 0; p < m->getNumContacts() && !touches; ++p) touches = m->getContactPoint(p).getDistance() <= kTouching;
    if (!touches) continue;
    auto* a = static_cast<Body3D*>(m->getBody0()->getUserPointer());
    auto* b = static_cast<Body3D*>(m->getBody1()->getUserPointer());
    std::uint64_t key = pairKey(a->serial, b->serial);
    scratch.push_back(key);
    if (!std::binary_search(touching.begin(), touching.end(), key)) enters.push_back({key, a, b, m});
  }
  std::sort(scratch.begin(), scratch.end());
  scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
  // Done before any notice goes out, so that a body removed by a receiver has its keys erased from
  // the new list. Pairs that came apart drop out here and will enter again at the next touch.
  touching.swap(scratch);
  if (enters.empty() || world.tearingDown()) return;

  // Gather everything first: the notices may take bodies out of the world.
  struct Side {
    Ref<GameObject> object;
    Ref<Collider3D> collider;
    Ref<Rigidbody3D> body;
    Vector3 velocity;
  };
  struct Notice {
    std::uint64_t key;
    Side a, b;
    Vector3 normal;  // from a towards b
    std::array<ContactPoint3D, 4> points{};
    int count = 0;
  };
  // Sorting makes the delivery order follow the serials instead of Bullet's manifold order, and
  // puts repeated pairs side by side for the check below.
  std::sort(enters.begin(), enters.end(), [](const Enter& x, const Enter& y) { return x.key < y.key; });
  std::vector<Notice> notices;
  for (const Enter& e : enters) {
    if (!notices.empty() && notices.back().key == e.key) continue;
    auto side = [](Body3D* b) {
      Side s;
      s.object = b->object;
      s.collider = b->colliders.empty() ? nullptr : b->colliders.front()->owner;
      s.body = b->owner;
      // Read now, after the step, because a receiver may remove the body before the other side is
      // told.
      s.velocity = engine::detail::fromBt(b->body->getLinearVelocity());
      return s;
    };
    Notice note{e.key, side(e.a), side(e.b), {}, {}, 0};
    int count = std::min(e.manifold->getNumContacts(), 4);
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& mp = e.manifold->getContactPoint(p);
      note.points[p] = {engine::detail::fromBt(mp.getPositionWorldOnB()), mp.getDistance() * kPpm3};
      if (p == 0) {
        btVector3 nb = mp.m_normalWorldOnB;  // on b, pointing towards a
        note.normal = {-nb.x(), -nb.y(), -nb.z()};
      }
    }
    note.count = count;
    notices.push_back(note);
  }
  for (const Notice& note : notices) {
    for (bool sideA : {true, false}) {
      const Side& self = sideA ? note.a : note.b;
      const Side& other = sideA ? note.b : note.a;
      GameObject* object = self.object.get();
      Collider3D* otherCollider = other.collider.get();
      // An earlier receiver may have destroyed this object or taken the other collider out of the
      // world; the notice is then dropped for this side.
      if (!object || !otherCollider || !otherCollider->inWorld()) continue;
      Collision3D c;
      c.collider = otherCollider;
      c.otherCollider = self.collider.get();
      c.rigidbody = other.body.get();
      c.gameObject = otherCollider->gameObject();
      c.normal = sideA ? note.normal : -note.normal;
      // Seen from the receiver: moving at 10 towards something at rest, it is told -10 along that
      // axis.
      c.relativeVelocity = other.velocity - self.velocity;
      c.points = note.points;
      c.contactCount = note.count;
      // A receiver may destroy the object or change its components, so the object and its count
      // are looked up afresh each round, by index.
      for (std::size_t i = 0; GameObject* o = self.object.get(); ++i) {
        if (i >= o->componentCount()) break;
        Component* comp = o->component(i);
        if (!comp->destroyRequested()) comp->onCollisionEnter3D(c);
      }
    }
  }
}

}  // namespace engine::detail
