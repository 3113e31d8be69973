// World and local transforms, re-parenting, and the small maths the game leans on.

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using engine::Quaternion;
using engine::Vector3;

namespace {

void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public testing_support::WorldFixture {};

TEST_F(Transforms, ChildWorldValuesFollowTheParentChain) {
  auto* parent = world().createObject("P");
  parent->transform().setLocalPosition({10, 0, 0});
  parent->transform().setLocalEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({2, 2, 1});
  auto* child = world().createObject("C", parent);
  child->transform().setLocalPosition({1, 0, 0});
  expectNear(child->transform().position(), {10, 2, 0});
  EXPECT_NEAR(child->transform().eulerAngles().z, 90, 1e-3);

  child->transform().setPosition({10, -4, 0});
  expectNear(child->transform().localPosition(), {-2, 0, 0});
  expectNear(parent->transform().inverseTransformPoint({10, 2, 0}), {1, 0, 0});
}

TEST_F(Transforms, ReparentingKeepsWorldOrLocalValuesAsAsked) {
  auto* a = world().createObject("A");
  a->transform().setLocalPosition({100, 50, 0});
  auto* b = world().createObject("B");
  b->transform().setLocalPosition({5, 5, 0});
  b->setParent(a);  // world position stays
  expectNear(b->transform().position(), {5, 5, 0});
  expectNear(b->transform().localPosition(), {-95, -45, 0});
  auto* c = world().createObject("C");
  c->transform().setLocalPosition({1, 2, 0});
  c->setParent(a, false);  // local position stays
  expectNear(c->transform().position(), {101, 52, 0});
  EXPECT_EQ(world().findObject("A/C"), c);
  c->setParent(nullptr);
  EXPECT_EQ(world().findObject("C"), c);
  expectNear(c->transform().position(), {101, 52, 0});
  a->setParent(b);  // b is a's child: a cycle is refused
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDisables) {
  auto* off = world().createObject("Off");
  off->setActive(false);
  auto* o = world().createObject("O");
  o->setParent(off);
  EXPECT_FALSE(o->activeInHierarchy());
  o->setParent(nullptr);
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST(TransformMaths, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 270}, {30, 45, 60}, {10, 200, 350}, {80, 0, 10}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::euler(e);
    Quaternion back = Quaternion::euler(q.eulerAngles());
    // Same rotation (q and -q are the same rotation).
    float dot = q.x * back.x + q.y * back.y + q.z * back.z + q.w * back.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << e.x << " " << e.y << " " << e.z;
  }
  expectNear(Quaternion::euler(0, 0, 90) * Vector3{1, 0, 0}, {0, 1, 0});
  expectNear(Quaternion::euler(90, 0, 0) * Vector3{0, 1, 0}, {0, 0, 1});
}

TEST_F(Transforms, RotateAroundAPoint) {
  auto* bee = world().createObject("Bee");
  bee->transform().setPosition({10, 0, 0});
  bee->transform().rotateAround({0, 0, 0}, {0, 0, 1}, 90);
  expectNear(bee->transform().position(), {0, 10, 0});
  EXPECT_NEAR(bee->transform().eulerAngles().z, 90, 1e-3);
}

TEST(TransformMaths, RoundHalfToEven) {
  const std::pair<float, float> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
  for (auto [in, out] : cases) EXPECT_EQ(engine::roundHalfEven(in), out) << in;
}

}  // namespace
