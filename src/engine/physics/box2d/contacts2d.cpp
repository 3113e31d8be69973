// Contact notices: after each step the touching pairs are read from Box2D, compared with the
// previous step's, and the differences go out as enter, stay and exit notices. Nothing is
// delivered from inside Box2D's step, so game code may change the world freely in a notice.

#include <algorithm>

#include "engine/physics/box2d/world2d.hpp"

namespace engine::detail {
namespace {

Collider2DState* stateOf(b2Fixture* f) {
  return reinterpret_cast<Collider2DState*>(f->GetUserData().pointer);
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

Ref<GameObject> bodyObjectOf(const Collider2DState& s) {
  if (s.host && s.host->owner && s.host->object != s.owner->gameObject()) return s.host->object;
  return nullptr;
}

Touch2D makeTouch(const Collider2DState& a, const Collider2DState& b, bool trigger) {
  Touch2D t;
  t.key = pairKey(a.serial, b.serial);
  t.a = a.owner;
  t.b = b.owner;
  t.ownerA = a.owner;
  t.ownerB = b.owner;
  t.bodyObjectA = bodyObjectOf(a);
  t.bodyObjectB = bodyObjectOf(b);
  t.trigger = trigger;
  return t;
}

// Box2D makes no contacts unless one body is dynamic. Triggers still hear kinematic bodies
// against static colliders and against each other; this finds those overlaps.
class KinematicQuery final : public b2QueryCallback {
 public:
  KinematicQuery(const std::array<std::uint32_t, kLayerCount>& masks, std::vector<Touch2D>& out)
      : masks_(masks), out_(out) {}
  b2Fixture* fixture = nullptr;

  bool ReportFixture(b2Fixture* other) override {
    b2Body* mine = fixture->GetBody();
    b2Body* theirs = other->GetBody();
    if (theirs == mine || theirs->GetType() == b2_dynamicBody) return true;
    if (!fixture->IsSensor() && !other->IsSensor()) return true;
    const Collider2DState* a = stateOf(fixture);
    const Collider2DState* b = stateOf(other);
    if (!((masks_[a->layer] >> b->layer) & 1u)) return true;
    if (!b2TestOverlap(fixture->GetShape(), 0, other->GetShape(), 0, mine->GetTransform(), theirs->GetTransform()))
      return true;
    out_.push_back(a->serial < b->serial ? makeTouch(*a, *b, true) : makeTouch(*b, *a, true));
    return true;
  }

 private:
  const std::array<std::uint32_t, kLayerCount>& masks_;
  std::vector<Touch2D>& out_;
};

}  // namespace

void World2D::scanContacts() {
  scratch.clear();
  for (b2Contact* c = b2.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || !c->IsEnabled()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    Collider2DState* sa = stateOf(fa);
    Collider2DState* sb = stateOf(fb);
    bool swap = sa->serial > sb->serial;
    bool trigger = fa->IsSensor() || fb->IsSensor();
    Touch2D t = swap ? makeTouch(*sb, *sa, trigger) : makeTouch(*sa, *sb, trigger);
    if (!trigger) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      int n = c->GetManifold()->pointCount;
      float flip = swap ? -1.0f : 1.0f;  // Box2D's normal points from fixture A to fixture B
      t.normal = {wm.normal.x * flip, wm.normal.y * flip};
      for (int i = 0; i < n; ++i) t.points[i] = {fromB2(wm.points[i]), wm.separations[i] * kPpm};
      t.contactCount = n;
      b2Vec2 rawA = fa->GetBody()->GetLinearVelocity(), rawB = fb->GetBody()->GetLinearVelocity();
      for (const Approach& ap : approaches)
        if (ap.a == fa && ap.b == fb) {
          rawA = ap.va;
          rawB = ap.vb;
          break;
        }
      Vector2 va = fromB2(rawA), vb = fromB2(rawB);
      t.velocityA = swap ? vb : va;
      t.velocityB = swap ? va : vb;
    }
    scratch.push_back(t);
  }
  scanKinematicOverlaps();
  std::sort(scratch.begin(), scratch.end(), [](const Touch2D& x, const Touch2D& y) { return x.key < y.key; });
  scratch.erase(std::unique(scratch.begin(), scratch.end(),
                            [](const Touch2D& x, const Touch2D& y) { return x.key == y.key; }),
                scratch.end());

  // Compare with the previous step.
  pending.clear();
  exits.clear();
  std::size_t i = 0, j = 0;
  while (i < touching.size() || j < scratch.size()) {
    if (j == scratch.size() || (i < touching.size() && touching[i].key < scratch[j].key)) {
      exits.push_back(touching[i++]);
    } else if (i == touching.size() || scratch[j].key < touching[i].key) {
      pending.push_back({NoticeKind::Enter, scratch[j].key, scratch[j].trigger});
      ++j;
    } else {
      if (touching[i].trigger == scratch[j].trigger) {
        scratch[j].enteredA = touching[i].enteredA;
        scratch[j].enteredB = touching[i].enteredB;
        pending.push_back({NoticeKind::Stay, scratch[j].key, scratch[j].trigger});
      } else {
        // A collider became a trigger (or stopped being one): a different kind of contact.
        exits.push_back(touching[i]);
        pending.push_back({NoticeKind::Enter, scratch[j].key, scratch[j].trigger});
      }
      ++i;
      ++j;
    }
  }
  touching.swap(scratch);
}

void World2D::scanKinematicOverlaps() {
  KinematicQuery query(layerMasks, scratch);
  for (auto& b : bodies) {
    if (!b->body || b->body->GetType() != b2_kinematicBody) continue;
    for (b2Fixture* f = b->body->GetFixtureList(); f; f = f->GetNext()) {
      query.fixture = f;
      b2.QueryAABB(&query, f->GetAABB(0));
    }
  }
}

Touch2D* World2D::findTouch(std::uint64_t key, bool trigger, std::size_t& hint) {
  // The notices go out in key order, so the pair is mostly at or just after the last one found.
  for (std::size_t i = hint; i < touching.size() && i < hint + 2; ++i) {
    if (touching[i].key != key) continue;
    hint = i;
    return touching[i].trigger == trigger ? &touching[i] : nullptr;
  }
  auto it = std::lower_bound(touching.begin(), touching.end(), key,
                             [](const Touch2D& t, std::uint64_t k) { return t.key < k; });
  hint = static_cast<std::size_t>(it - touching.begin());
  if (it == touching.end() || it->key != key || it->trigger != trigger) return nullptr;
  return &*it;
}

bool World2D::areTouching(const Collider2DState& a, const Collider2DState& b) const {
  std::uint64_t key = pairKey(a.serial, b.serial);
  auto it = std::lower_bound(touching.begin(), touching.end(), key,
                             [](const Touch2D& t, std::uint64_t k) { return t.key < k; });
  return it != touching.end() && it->key == key;
}

void World2D::deliverStep() {
  if (world.tearingDown()) return;
  // Game code may add, remove and change colliders from here on; the lists below are ours, and
  // each pair is looked up again before each side hears of it.
  std::vector<Touch2D> leaving;
  leaving.swap(exits);
  std::vector<Pending> notices;
  notices.swap(pending);
  for (const Touch2D& t : leaving) {
    if (t.enteredA) deliver(NoticeKind::Exit, t, true);
    if (t.enteredB) deliver(NoticeKind::Exit, t, false);
  }
  for (NoticeKind kind : {NoticeKind::Enter, NoticeKind::Stay}) {
    std::size_t hint = 0;
    for (const Pending& p : notices) {
      if (p.kind != kind) continue;
      for (bool sideA : {true, false}) {
        Touch2D* t = findTouch(p.key, p.trigger, hint);
        if (!t) break;  // one of the two left during an earlier notice
        bool& entered = sideA ? t->enteredA : t->enteredB;
        if (kind == NoticeKind::Stay && !entered) continue;
        entered = true;
        Touch2D copy = *t;
        deliver(kind, copy, sideA);
      }
    }
  }
  // Hand the buffers back for the next step.
  leaving.clear();
  exits.swap(leaving);
  notices.clear();
  pending.swap(notices);
}

void World2D::deliver(NoticeKind kind, const Touch2D& t, bool sideA) {
  // An enter or a stay is given for a pair just found in the touching list: both colliders are
  // in the world. An exit may come after one of them has gone.
  const bool listed = kind != NoticeKind::Exit;
  Collider2D* self = listed ? (sideA ? t.ownerA : t.ownerB) : (sideA ? t.a.get() : t.b.get());
  Collider2D* other = listed ? (sideA ? t.ownerB : t.ownerA) : (sideA ? t.b.get() : t.a.get());
  if (!self || !other) return;
  Collision2D collision;
  if (!t.trigger) {
    collision.collider = other;
    collision.otherCollider = self;
    collision.rigidbody = other->attachedRigidbody();
    collision.otherRigidbody = self->attachedRigidbody();
    collision.gameObject = other->gameObject();
    collision.normal = sideA ? t.normal : -t.normal;
    collision.relativeVelocity = sideA ? t.velocityB - t.velocityA : t.velocityA - t.velocityB;
    if (kind != NoticeKind::Exit) {
      collision.points = t.points;
      collision.contactCount = t.contactCount;
    }
  }
  Ref<GameObject> targets[2] = {self->gameObject(), sideA ? t.bodyObjectA : t.bodyObjectB};
  // While both colliders are in the world, neither they nor the objects they sit on (or below) can
  // go without a collider leaving the world first: the references are checked again after each
  // notice only once that has happened.
  const std::uint64_t removals = colliderRemovals;
  bool careful = !self->inWorld() || !other->inWorld();
  for (const Ref<GameObject>& ref : targets) {
    // Components may be added while we go; each is looked up by index.
    GameObject* o = &ref == &targets[0] && !careful ? self->gameObject() : ref.get();
    for (std::size_t i = 0; o; ++i) {
      if (i >= o->componentCount()) break;
      Component* c = o->component(i);
      // Exits go to everything that heard the enter, even what is being destroyed, so that
      // counts made on enter (switch weights) are undone.
      if (kind != NoticeKind::Exit && c->destroyRequested()) continue;
      if (t.trigger) {
        switch (kind) {
          case NoticeKind::Enter: c->onTriggerEnter2D(*other); break;
          case NoticeKind::Stay: c->onTriggerStay2D(*other); break;
          case NoticeKind::Exit: c->onTriggerExit2D(*other); break;
        }
      } else {
        switch (kind) {
          case NoticeKind::Enter: c->onCollisionEnter2D(collision); break;
          case NoticeKind::Stay: c->onCollisionStay2D(collision); break;
          case NoticeKind::Exit: c->onCollisionExit2D(collision); break;
        }
      }
      if (!careful && removals == colliderRemovals) continue;
      careful = true;
      if (!t.a || !t.b) return;  // cannot happen mid-frame; a guard against a torn-down world
      o = ref.get();
    }
  }
}

}  // namespace engine::detail
