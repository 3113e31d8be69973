// World and local transforms, re-parenting, and the small maths the game leans on.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using engine::Quaternion;
using engine::Vector3;

namespace {

// The tolerance is absolute and applies to x, y and z separately. Tests that go through sines or
// through an inverse use this; the cache tests below compare exactly instead.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public testing_support::WorldFixture {};

// The child's local point goes through the parent's scale, then rotation, then translation: (1, 0,
// 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0). The child has no rotation of its own, so
// its world angle of 90 is the parent's.
TEST_F(Transforms, ChildWorldValuesFollowTheParentChain) {
  auto* parent = world().createObject("P");
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({2, 2, 1});
  auto* child = world().createObject("C", parent);
  child->transform().setLocalPosition({1, 0, 0});
  expectNear(child->transform().position(), {10, 2, 0});
  EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);

  // The setter has to undo the parent in the opposite order: (10, -4, 0) less (10, 0, 0) is (0,
  // -4, 0), turned back by 90 degrees is (-4, 0, 0), halved is (-2, 0, 0).
  child->transform().setPosition({10, -4, 0});
  expectNear(child->transform().localPosition(), {-2, 0, 0});
  expectNear(parent->transform().inverseTransformPoint({10, 2, 0}), {1, 0, 0});
}

TEST_F(Transforms, ReparentingKeepsWorldOrLocalValuesAsAsked) {
  auto* a = world().createObject("A");
  a->transform().setLocalPosition({100, 50, 0});
  auto* b = world().createObject("B");
  b->transform().setLocalPosition({5, 5, 0});
  // Without a second argument setParent keeps the world position and solves for a new local one: 5
  // - 100 = -95 and 5 - 50 = -45.
  b->setParent(a);  // world position stays
  expectNear(b->transform().position(), {5, 5, 0});
  expectNear(b->transform().localPosition(), {-95, -45, 0});
  auto* c = world().createObject("C");
  c->transform().setLocalPosition({1, 2, 0});
  // With false the local numbers stay and the object jumps in the world: 1 + 100 = 101 and 2 + 50
  // = 52.
  c->setParent(a, false);  // local position stays
  expectNear(c->transform().position(), {101, 52, 0});
  EXPECT_EQ(world().findObject("A/C"), c);
  // A null parent makes c a root again, found by its bare name and no longer by a path through A.
  // The default still keeps the world position, so c stays at (101, 52, 0).
  c->setParent(nullptr);
  EXPECT_EQ(world().findObject("C"), c);
  expectNear(c->transform().position(), {101, 52, 0});
  a->setParent(b);  // b is a's child: a cycle is refused
  // A refused re-parenting must leave both links as they were: a remains a root and b remains its
  // child. Accepting it would give a loop in which any walk up the parents runs for ever.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDisables) {
  auto* off = world().createObject("Off");
  off->setActive(false);
  auto* o = world().createObject("O");
  // The child's own active flag is not touched here. It is inactive only through its parent, which
  // is why it counts as active again once it is detached.
  o->setParent(off);
  EXPECT_FALSE(o->activeInHierarchy());
  o->setParent(nullptr);
  EXPECT_TRUE(o->activeInHierarchy());
}

// World values as computed from the local values up the chain, without any cache.
engine::Matrix4 freshMatrix(const engine::Transform& t) {
  // The parent's matrix stands on the left, so a point is taken through the local values first and
  // then up the chain. expectFresh compares the floats exactly, so grouping the products
  // differently here could fail the tests through rounding alone.
  engine::Matrix4 local = engine::Matrix4::trs(t.localPosition(), t.localRotation(), t.localScale());
  if (engine::Transform* p = t.parent()) return freshMatrix(*p) * local;
  return local;
}
Quaternion freshRotation(const engine::Transform& t) {
  // The product is normalized at each level below the root, while a root's rotation is returned as
  // it is. Normalizing just once at the end could round differently and break the exact
  // comparison.
  if (engine::Transform* p = t.parent()) return (freshRotation(*p) * t.localRotation()).normalized();
  return t.localRotation();
}
Vector3 freshScale(const engine::Transform& t) {
  // Scales are multiplied component by component and rotations between the levels are ignored.
  // Under a turned object with uneven scale this is an approximation, so it can't be read back
  // from the matrix.
  if (engine::Transform* p = t.parent()) return Vector3::scale(freshScale(*p), t.localScale());
  return t.localScale();
}
Vector3 freshPosition(const engine::Transform& t) {
  // The local position goes through the parent's matrix instead of being taken from the object's
  // own matrix. The two agree mathematically but may round differently, and the check is exact.
  if (engine::Transform* p = t.parent()) return freshMatrix(*p).transformPoint(t.localPosition());
  return t.localPosition();
}

// The cached world values must be exactly what a fresh computation gives, whatever changed since
// they were last read. Each case builds Grand/Parent/Child (and Leaf under Child) plus a lone Other,
// reads some of the world values of all of them so that they are cached, makes one change and
// compares every object's world values with fresh ones.
class TransformCache : public Transforms {
 protected:
  // Plain pointers into the world; each is good until its object is destroyed. Tests go through
  // these pointers, so they need no lookup by name.
  struct Tree {
    engine::GameObject *grand, *parent, *child, *leaf, *other;
  };

  // The uneven scale (2, 3, 1) on Parent, between the turns of Grand and Child, skews Child's
  // matrix. No single position, rotation and scale can express that, so the matrix, rotation and
  // lossy scale have to be checked separately. Other has its own turn and scale, so moving
  // something under it changes all of these values.
  Tree build() {
    Tree t{};
    t.grand = world().createObject("Grand");
    t.grand->transform().setLocalPosition({100, 50, 3});
    t.grand->transform().setLocalEulerAngles({0, 0, 30});
    t.parent = world().createObject("Parent", t.grand);
    t.parent->transform().setLocalPosition({10, 0, 0});
    t.parent->transform().setLocalScale({2, 3, 1});
    t.child = world().createObject("Child", t.parent);
    t.child->transform().setLocalPosition({1, 2, 0});
    t.child->transform().setLocalEulerAngles({0, 0, -45});
    t.leaf = world().createObject("Leaf", t.child);
    t.leaf->transform().setLocalPosition({0, 4, 1});
    t.other = world().createObject("Other");
    t.other->transform().setLocalPosition({-20, 7, 0});
    t.other->transform().setLocalEulerAngles({0, 0, 90});
    t.other->transform().setLocalScale({0.5f, 0.5f, 1});
    return t;
  }

  // Which world values are read before the change: a cache that is stale only in part must not
  // hide a change either.
  enum class Warm { Everything, PositionOnly, RotationOnly, ScaleOnly };

  // The results are thrown away because the read itself is what matters: it gives the transform a
  // chance to store the value. The matrix is read in the Everything mode alone, so the other modes
  // ask directly for one kind of value.
  static void warm(const Tree& t, Warm what) {
    for (engine::GameObject* o : {t.grand, t.parent, t.child, t.leaf, t.other}) {
      const engine::Transform& tr = o->transform();
      if (what == Warm::Everything || what == Warm::PositionOnly) (void)tr.position();
      if (what == Warm::Everything || what == Warm::RotationOnly) (void)tr.rotation();
      if (what == Warm::Everything || what == Warm::ScaleOnly) (void)tr.lossyScale();
      if (what == Warm::Everything) (void)tr.localToWorldMatrix();
    }
  }

  // Compares exactly, without a tolerance, so even a slightly outdated value shows. The expected
  // values come from the local ones through the fresh functions above and take nothing from the
  // world getters under test.
  static void expectFresh(const engine::GameObject& o) {
    SCOPED_TRACE(o.name());
    const engine::Transform& t = o.transform();
    engine::Matrix4 m = t.localToWorldMatrix(), want = freshMatrix(t);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], want.m[i]) << "matrix element " << i;
    Vector3 p = t.position(), wantP = freshPosition(t);
    EXPECT_EQ(p.x, wantP.x);
    EXPECT_EQ(p.y, wantP.y);
    EXPECT_EQ(p.z, wantP.z);
    Quaternion r = t.rotation(), wantR = freshRotation(t);
    EXPECT_TRUE(r == wantR) << r.x << " " << r.y << " " << r.z << " " << r.w;
    Vector3 s = t.lossyScale(), wantS = freshScale(t);
    EXPECT_TRUE(s == wantS) << s.x << " " << s.y << " " << s.z;
  }
};

TEST_F(TransformCache, WorldValuesAreFreshAfterEveryKindOfChange) {
  // The change takes the tree as a parameter because every run builds new objects; a lambda that
  // captured pointers would still hold those of an earlier run.
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
  };
  const Case cases[] = {
      {"move the grandparent", [](Tree& t) { t.grand->transform().setLocalPosition({-5, 8, 0}); }},
      {"move the grandparent twice", [](Tree& t) {
         // The second move comes with no read in between, so it meets a transform whose world
         // values are already out of date. Both moves must show: (-5, 8, 0) and then (1, 1, 0) on
         // top.
         t.grand->transform().setLocalPosition({-5, 8, 0});
         t.grand->transform().translate({1, 1, 0});
       }},
      {"move the child, then its grandparent", [](Tree& t) {
         // Child is already changed when the change from above arrives. Leaf has to pick up both,
         // though nothing was read between them.
         t.child->transform().setLocalPosition({3, 3, 0});
         t.grand->transform().setLocalPosition({0, 0, 0});
       }},
      {"rotate the parent", [](Tree& t) { t.parent->transform().setLocalEulerAngles({0, 0, 75}); }},
      {"turn the parent about z", [](Tree& t) { t.parent->transform().rotateZ(15); }},
      {"set the parent's world rotation", [](Tree& t) { t.parent->transform().setRotation(Quaternion::euler(0, 0, 10)); }},
      {"scale the parent", [](Tree& t) { t.parent->transform().setLocalScale({1, 1, 1}); }},
      {"scale the grandparent", [](Tree& t) { t.grand->transform().setLocalScale({4, 4, 1}); }},
      {"set the child's world position", [](Tree& t) { t.child->transform().setPosition({7, -3, 2}); }},
      {"set the child's world rotation", [](Tree& t) { t.child->transform().setEulerAngles({0, 0, 200}); }},
      {"turn the grandparent about a point", [](Tree& t) { t.grand->transform().rotateAround({0, 0, 0}, {0, 0, 1}, 90); }},
      {"copy local values onto the parent", [](Tree& t) { t.parent->transform().copyLocalFrom(t.other->transform()); }},
      {"re-parent the child, keeping its world values", [](Tree& t) { t.child->setParent(t.other); }},
      {"re-parent the child, keeping its local values", [](Tree& t) { t.child->setParent(t.other, false); }},
      {"make the child a root", [](Tree& t) { t.child->setParent(nullptr, false); }},
      {"move the parent under another object", [](Tree& t) { t.parent->setParent(t.other, false); }},
      {"re-parent, then move the new parent", [](Tree& t) {
         // Child must now follow Other and no longer Grand. The move of Other reaches Child and
         // Leaf only if the new link is used to pass changes down.
         t.child->setParent(t.other);
         t.other->transform().setLocalPosition({1000, 0, 0});
       }},
      {"set the same values again", [](Tree& t) {
         // Writing back equal values may or may not count as a change; the world values must be
         // right in either case. The version test below is the one that asks for no change.
         t.parent->transform().setLocalPosition(t.parent->transform().localPosition());
         t.parent->transform().setLocalScale(t.parent->transform().localScale());
       }},
  };
  // 18 changes under 4 ways of warming make 72 runs. In a failure's trace the number after
  // "warmed" is the enum's order: 0 Everything, 1 PositionOnly, 2 RotationOnly, 3 ScaleOnly.
  for (Warm w : {Warm::Everything, Warm::PositionOnly, Warm::RotationOnly, Warm::ScaleOnly}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", warmed " + std::to_string(int(w)));
      // Each run needs its own tree, since a change alters both values and parents and would spoil
      // the starting point of the next one.
      Tree t = build();
      warm(t, w);
      c.change(t);
      for (engine::GameObject* o : {t.grand, t.parent, t.child, t.leaf, t.other}) expectFresh(*o);
      for (engine::GameObject* o : {t.grand, t.other}) world().destroy(o);
      step();
    }
  }
}

TEST_F(TransformCache, AChildKeepsRightValuesWhenItsOldParentIsDestroyed) {
  Tree t = build();
  warm(t, Warm::Everything);
  // About (107.392, 61.196, 3): (1, 2, 0) scaled by (2, 3, 1) and moved by 10 is (12, 6, 0), which
  // Grand turns by 30 degrees and moves by (100, 50, 3).
  Vector3 before = t.child->transform().position();
  // The child must leave before Grand is destroyed, or it would go with the old subtree. Its new
  // local position under Other is about (108.392, -254.785, 3), so the later comparison with the
  // old world position allows for rounding.
  t.child->setParent(t.other);
  world().destroy(t.grand);
  step();
  // New objects may take the destroyed ones' memory; nothing of them may show.
  for (int i = 0; i < 8; ++i) world().createObject("New")->transform().setLocalPosition({999, 999, 999});
  expectFresh(*t.child);
  expectFresh(*t.leaf);
  expectNear(t.child->transform().position(), before, 1e-3f);
  // Moving the new parent shows that changes still travel down two levels to Leaf after the old
  // ancestors are gone.
  t.other->transform().setLocalPosition({0, 0, 0});
  expectFresh(*t.leaf);
}

TEST_F(TransformCache, ACopyOfASubtreeHasItsOwnFreshValues) {
  Tree t = build();
  warm(t, Warm::Everything);
  // The source was warmed first, so world values carried over from the original, which sits under
  // Parent and Grand, would be wrong under Other and show up at once.
  engine::GameObject* copy = world().instantiate(*t.parent, t.other);
  engine::GameObject* copiedLeaf = copy->find("Child/Leaf");
  ASSERT_NE(copiedLeaf, nullptr);
  expectFresh(*copiedLeaf);
  t.other->transform().setLocalEulerAngles({0, 0, 10});
  expectFresh(*copiedLeaf);
  // The original is checked as well: turning the copy's parent must not disturb the subtree it was
  // copied from.
  expectFresh(*t.leaf);
}

// A version is a cheap way to ask whether world values have changed since the last look. Equal
// numbers mean nothing moved, so writes of the same value and changes in unrelated subtrees must
// leave it alone.
TEST_F(TransformCache, TheVersionChangesWithTheWorldValuesOnly) {
  Tree t = build();
  const engine::Transform& leaf = t.leaf->transform();
  std::uint64_t v = leaf.version();
  EXPECT_EQ(leaf.version(), v) << "reading changes nothing";
  (void)leaf.position();
  EXPECT_EQ(leaf.version(), v);
  t.parent->transform().setLocalPosition(t.parent->transform().localPosition());
  EXPECT_EQ(leaf.version(), v) << "the same value again";
  t.other->transform().setLocalPosition({1, 1, 1});
  EXPECT_EQ(leaf.version(), v) << "another subtree";

  // Each change, even two in a row without a read between them, shows in the next read.
  const std::function<void()> changes[] = {
      [&] { t.grand->transform().setLocalPosition({0, 0, 0}); },
      [&] {
        t.grand->transform().setLocalPosition({1, 0, 0});
        t.grand->transform().setLocalPosition({2, 0, 0});
      },
      [&] { t.parent->transform().setLocalScale({-2, 3, 1}); },
      [&] { t.leaf->transform().setLocalPosition({-0.0f, 4, 1}); },  // -0 is not 0
      [&] { t.child->setParent(t.other); },
      [&] { t.other->transform().rotateZ(5); },
  };
  // The changes build on one another without a new tree, so their order matters: turning Other
  // reaches Leaf only because Child was moved under it just before. The -0 entry replaces a plain
  // 0, and the two are equal under ==, so a setter that compared with == would miss it.
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    std::uint64_t now = leaf.version();
    EXPECT_NE(now, v) << "change " << i;
    // Moving the baseline on makes each step compare with the one before, so an early change can't
    // hide a later one that went unnoticed.
    v = now;
  }
}

TEST(TransformMaths, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 270}, {30, 45, 60}, {10, 200, 350}, {80, 0, 10}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::euler(e);
    // Quaternions are compared instead of angles because different Euler triples can describe the
    // same rotation. For unit quaternions a dot product of 1 or -1 means the same rotation, hence
    // the absolute value.
    Quaternion back = Quaternion::euler(q.eulerAngles());
    // Same rotation (q and -q are the same rotation).
    float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << e.x << " " << e.y << " " << e.z;
  }
  // These two fix the direction of turning, which a round trip can't show: a positive quarter turn
  // about z takes x to y, and one about x takes y to z.
  expectNear(Quaternion::euler(0, 0, 90) * Vector3{1, 0, 0}, {0, 1, 0});
  expectNear(Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1});
}

TEST_F(Transforms, RotateAroundAPoint) {
  auto* bee = world().createObject("Bee");
  bee->transform().setPosition({10, 0, 0});
  // The turn moves the object along the circle and also turns the object itself, so both its
  // position and its own angle change by 90 degrees.
  bee->transform().rotateAround({0, 0, 0}, {0, 0, 1}, 90);
  expectNear(bee->transform().position(), {0, 10, 0});
  EXPECT_NEAR(bee->transform().eulerAngles().z, 90, 1e-3);
}

TEST(TransformMaths, RoundHalfToEven) {
  // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2, while 2.4 and 2.6 go to the
  // nearest. For -0.5 a result of -0 passes too, since -0 equals 0.
  const std::pair<float, float> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
  for (auto [in, out] : cases) EXPECT_EQ(engine::roundHalfEven(in), out) << in;
}

}  // namespace
