// The dice's 3D bodies: thrown into a bowl of convex pieces, they come to rest and their top
// faces are read from the depth of their face markers.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider3d.hpp"
#include "engine/physics/physics3d.hpp"
#include "engine/physics/rigidbody3d.hpp"
#include "world_fixture.hpp"

namespace {

using engine::Rigidbody3D;
using engine::Vector3;

class FirstTouch : public engine::Component {
 public:
  int count = 0;
  std::string firstTag;
  void onCollisionEnter3D(engine::Collision3D& c) override {
    if (count++ == 0) firstTag = c.tag();
  }
};

engine::GameObject* makeBowl(engine::World& w) {
  auto* bowl = w.createObject("Bowl");
  bowl->setTag("Bowl");
  auto* c = bowl->addComponent<engine::BowlCollider3D>();
  c->radius = 80;
  c->height = 64;
  c->flare = 20;
  return bowl;
}

// A 32-unit die with a marker at the centre of each face; marker k stands for k + 1 pips.
engine::GameObject* makeDie(engine::World& w, const std::string& name, Vector3 at) {
  auto* die = w.createObject(name);
  die->setTag("Die");
  die->transform().setPosition(at);
  die->addComponent<Rigidbody3D>();
  die->addComponent<engine::BoxCollider3D>();
  die->addComponent<FirstTouch>();
  const Vector3 faces[6] = {{16, 0, 0}, {0, 16, 0}, {0, 0, 16}, {0, 0, -16}, {0, -16, 0}, {-16, 0, 0}};
  for (int k = 0; k < 6; ++k) w.createObject("Face" + std::to_string(k + 1), die)->transform().setLocalPosition(faces[k]);
  return die;
}

// The face whose marker is nearest the viewer (smallest z; a later marker wins a tie).
int topFace(const engine::GameObject* die) {
  int best = 0;
  float bestZ = INFINITY;
  for (int k = 0; k < 6; ++k) {
    float z = die->child(k)->transform().position().z;
    if (z <= bestZ) {
      bestZ = z;
      best = k;
    }
  }
  return best + 1;
}

struct Throw {
  std::vector<int> faces;
  std::vector<Vector3> positions;
  float settledAfter = -1;  // seconds
};

// Throws three dice as the dice window does and steps until they have been still for 1.5 s.
Throw throwDice(engine::World& w) {
  makeBowl(w);
  std::vector<engine::GameObject*> dice = {makeDie(w, "Die0", {-30, 0, -120}), makeDie(w, "Die1", {30, 10, -150}),
                                           makeDie(w, "Die2", {0, -30, -180})};
  for (auto* d : dice) {
    auto* rb = d->getComponent<Rigidbody3D>();
    engine::Random& r = w.random();
    rb->setAngularVelocity(Vector3{r.value() * 2, r.value() * 2, r.value() * 2} * 100);
    rb->addForce({(r.value() - 0.5f) * 3000, (r.value() - 0.5f) * 3000, r.value() * 3000});
  }
  Throw out;
  float still = 0;
  int lastSum = -1;
  for (int frame = 1; frame <= 60 * 8; ++frame) {
    w.step(1.0f / 60.0f);
    Vector3 spin{};
    int sum = 0;
    for (auto* d : dice) {
      spin += d->getComponent<Rigidbody3D>()->angularVelocity();
      sum += topFace(d);
    }
    bool quiet = std::fabs(spin.x) < 0.4f && std::fabs(spin.y) < 0.4f && std::fabs(spin.z) < 0.4f && sum == lastSum;
    lastSum = sum;
    still = quiet ? still + 1.0f / 60.0f : 0;
    if (still >= 1.5f) {
      out.settledAfter = frame / 60.0f;
      break;
    }
  }
  for (auto* d : dice) {
    out.faces.push_back(topFace(d));
    out.positions.push_back(d->transform().position());
  }
  return out;
}

class DiceTest : public testing_support::WorldFixture {};

TEST_F(DiceTest, ThreeDiceThrownIntoTheBowlComeToRestAndShowATopFace) {
  Throw t = throwDice(world());
  ASSERT_GT(t.settledAfter, 0) << "the dice never came to rest";
  EXPECT_LT(t.settledAfter, 5.0f);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* die = world().findObject("Die" + std::to_string(i));
    EXPECT_GE(t.faces[i], 1);
    EXPECT_LE(t.faces[i], 6);
    // Flat on the floor (its top at z = 0): the centre 16 in front of it, the top face's marker 16
    // nearer still, the opposite face's marker on the floor.
    Vector3 c = t.positions[i];
    EXPECT_NEAR(c.z, -16, 1.0f);
    EXPECT_NEAR(die->child(t.faces[i] - 1)->transform().position().z, c.z - 16, 1.0f);
    EXPECT_NEAR(die->child(6 - t.faces[i])->transform().position().z, c.z + 16, 1.0f);
    EXPECT_LT(std::hypot(c.x, c.y), 80.0f);
    EXPECT_LT(die->getComponent<Rigidbody3D>()->angularVelocity().length(), 0.4f);
    // Each die heard its first collision.
    auto* touch = die->getComponent<FirstTouch>();
    EXPECT_GE(touch->count, 1);
    EXPECT_TRUE(touch->firstTag == "Bowl" || touch->firstTag == "Die") << touch->firstTag;
  }
}

TEST_F(DiceTest, ThrownDiceFallAsleep) {
  // Bullet puts a body to sleep after 2 s below its thresholds; anything that keeps touching the
  // body from outside (a false "moved" read from its transform) would keep it awake for ever.
  for (std::uint64_t seed : {1u, 16u, 33u, 38u}) {
    SCOPED_TRACE(seed);
    engine::World w(engine::WorldSettings{{}, seed});
    throwDice(w);
    int frames = 0;
    auto asleep = [&] {
      for (auto* rb : w.findObjectsOfType<Rigidbody3D>())
        if (!rb->isSleeping()) return false;
      return true;
    };
    while (!asleep() && frames < 60 * 8) {
      w.step(1.0f / 60.0f);
      ++frames;
    }
    EXPECT_TRUE(asleep());
    // throwDice has already stepped until they were still for 1.5 s; sleep follows soon after.
    EXPECT_LT(frames, 60 * 3);
  }
}

TEST_F(DiceTest, AThrowIsTheSameEveryTimeForTheSameSeed) {
  auto run = [] {
    engine::World w(engine::WorldSettings{{}, 42});
    return throwDice(w);
  };
  Throw a = run(), b = run();
  EXPECT_EQ(a.faces, b.faces);
  EXPECT_EQ(a.settledAfter, b.settledAfter);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.positions[i].x, b.positions[i].x);
    EXPECT_EQ(a.positions[i].z, b.positions[i].z);
  }
}

TEST_F(DiceTest, AFloatingDieTurnsWithoutGravityAndFallsWithIt) {
  makeBowl(world());
  auto* die = makeDie(world(), "Floating", {0, 0, -150});
  auto* rb = die->getComponent<Rigidbody3D>();
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->setAngularVelocity({1, 2, 0.5f});
  step(60);
  Vector3 w = rb->angularVelocity();
  EXPECT_NEAR(w.x, 1, 0.05f);  // a free box's spin wanders a little about its axes
  EXPECT_NEAR(w.length(), Vector3(1, 2, 0.5f).length(), 0.01f);
  EXPECT_NEAR(die->transform().position().z, -150, 1e-3f);
  EXPECT_GT(std::fabs(die->child(0)->transform().position().z - -150), 1.0f);  // it has turned
  EXPECT_EQ(die->getComponent<FirstTouch>()->count, 0);

  // Faster spin than the limit is cut back to it.
  rb->setAngularVelocity({100, 0, 0});
  EXPECT_NEAR(rb->angularVelocity().length(), rb->maxAngularVelocity, 1e-3f);

  rb->setUseGravity(true);
  step(120);
  EXPECT_NEAR(die->transform().position().z, -16, 2.0f);
  EXPECT_GE(die->getComponent<FirstTouch>()->count, 1);
  EXPECT_EQ(die->getComponent<FirstTouch>()->firstTag, "Bowl");
}

// Bodies that nothing moved are not compared with their transforms each step; a move by the
// transform after a long rest must still reach them.
TEST_F(DiceTest, ASleepingDieOrAStillBowlMovedByItsTransformIsThere) {
  auto* bowl = makeBowl(world());
  auto* die = makeDie(world(), "Die", {0, 0, -60});
  auto* rb = die->getComponent<Rigidbody3D>();
  for (int i = 0; i < 60 * 6 && !rb->isSleeping(); ++i) step(1);
  ASSERT_TRUE(rb->isSleeping());
  EXPECT_NEAR(die->transform().position().z, -16, 1.0f);

  // The die, lifted and put down elsewhere in the bowl: it wakes and falls there.
  die->transform().setPosition({40, -20, -80});
  step(120);
  EXPECT_NEAR(die->transform().position().x, 40, 2.0f);
  EXPECT_NEAR(die->transform().position().y, -20, 2.0f);
  EXPECT_NEAR(die->transform().position().z, -16, 1.0f);

  // The bowl, carried away after standing still: a die dropped there lands in it.
  bowl->transform().setPosition({500, 0, 0});
  auto* second = makeDie(world(), "Second", {500, 0, -60});
  step(120);
  EXPECT_NEAR(second->transform().position().z, -16, 1.0f) << "fell through where the bowl is now";
  EXPECT_EQ(second->getComponent<FirstTouch>()->firstTag, "Bowl");
}

TEST_F(DiceTest, AColliderBelowTheBodyIsPartOfItAndRemakingItRepeatsNoNotice) {
  makeBowl(world());
  auto* die = world().createObject("Die");
  die->transform().setPosition({0, 0, -100});
  auto* rb = die->addComponent<Rigidbody3D>();
  die->addComponent<FirstTouch>();
  auto* shape = world().createObject("Shape", die)->addComponent<engine::BoxCollider3D>();
  step(120);
  EXPECT_EQ(shape->attachedRigidbody(), rb);
  EXPECT_NEAR(die->transform().position().z, -16, 1.0f);  // resting on the floor, not falling through
  int touches = die->getComponent<FirstTouch>()->count;
  EXPECT_GE(touches, 1);
  // A changed setting makes the body anew; it still lies where it lay and says nothing new.
  shape->friction = 0.9f;
  step(10);
  EXPECT_EQ(die->getComponent<FirstTouch>()->count, touches);
  EXPECT_NEAR(die->transform().position().z, -16, 1.0f);
}

}  // namespace
