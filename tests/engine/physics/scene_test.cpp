// Physics components placed by scene files, and the example's walking demo.

#include <gtest/gtest.h>

#include "engine/physics/rigidbody3d.hpp"
#include "physics_fixture.hpp"

namespace {

using physics_test::PhysicsFixture;

class SceneTest : public PhysicsFixture {
 protected:
  testing_support::TempDir dir;
};

TEST_F(SceneTest, ContentPlacesBodiesCollidersAndHingesWithTheirFields) {
  // The hinge point agrees on both bodies: the arm sits at x = -40 from the claw and its anchor is
  // 24 to the right, giving -16, the left edge of the 32-wide claw.
  auto file = dir.write("Scenes/Crane.json", R"({
    "objects": [
      {"name": "Claw", "layer": 5, "position": [0, 100],
       "components": [
         {"type": "Engine.Rigidbody2D", "fields": {"bodyType": "Kinematic", "gravityScale": 0}},
         {"type": "Engine.BoxCollider2D", "fields": {"size": [32, 16], "offset": [0, 4]}}
       ],
       "children": [
         {"name": "Arm", "position": [-40, 0],
          "components": [
            {"type": "Engine.HingeJoint2D",
             "fields": {"connectedBody": "Claw", "anchor": [24, 0], "useMotor": true,
                        "motor": {"motorSpeed": -100, "maxMotorTorque": 50000},
                        "useLimits": true, "limits": {"min": -40, "max": 10}}},
            {"type": "Engine.Rigidbody2D", "fields": {"mass": 0.5, "angularDrag": 1}},
            {"type": "Engine.CircleCollider2D", "fields": {"radius": 6, "isTrigger": true, "friction": 0}}
          ]}
       ]},
      {"name": "Bowl", "components": [
         {"type": "Engine.BowlCollider3D", "fields": {"radius": 90, "segments": 16, "flare": 15}}]},
      {"name": "Die", "position": [0, 0, -100], "components": [
         {"type": "Engine.Rigidbody3D", "fields": {"useGravity": false, "maxAngularVelocity": 50}},
         {"type": "Engine.BoxCollider3D", "fields": {"size": [30, 30, 30]}}]}
    ]
  })");
  auto loaded = world().loadSceneFile(file);
  ASSERT_TRUE(loaded) << loaded.message();
  // The hinge comes before the arm's body in the list; the order of components does not matter.
  step(30);
  auto* claw = world().findObject("Claw");
  auto* arm = world().findObject("Claw/Arm");
  ASSERT_TRUE(claw && arm);
  auto* hinge = arm->getComponent<engine::HingeJoint2D>();
  EXPECT_EQ(body(claw).bodyType, engine::RigidbodyType2D::Kinematic);
  // The file gives only the object's name, "Claw"; the loader has turned it into a reference to
  // that object's body.
  EXPECT_EQ(hinge->connectedBody.get(), &body(claw));
  EXPECT_FLOAT_EQ(hinge->motor.maxMotorTorque, 50000);
  EXPECT_FLOAT_EQ(hinge->limits.min, -40);
  EXPECT_TRUE(hinge->isConnected());
  // At -100 degrees per second, 30 steps would turn the arm by 50 degrees; the lower limit stops
  // it at -40. So motor and limits both reached the joint, not just the fields.
  EXPECT_NEAR(hinge->jointAngle(), -40, 1.0f);
  EXPECT_FLOAT_EQ(body(arm).mass, 0.5f);
  EXPECT_TRUE(arm->getComponent<engine::CircleCollider2D>()->isTrigger);
  auto* die = world().findObject("Die")->getComponent<engine::Rigidbody3D>();
  EXPECT_FALSE(die->useGravity);
  EXPECT_FLOAT_EQ(die->maxAngularVelocity, 50);
  // Still at its starting depth after half a second, so the simulation heeds the gravity switch
  // too.
  EXPECT_NEAR(world().findObject("Die")->transform().position().z, -100, 1e-3f);
}

TEST_F(SceneTest, ABadValueFailsTheLoadNamingTheField) {
  auto file = dir.write("Scenes/Bad.json", R"({"objects": [
    {"name": "Walker", "components": [{"type": "Engine.Rigidbody2D", "fields": {"bodyType": "Floaty"}}]}]})");
  auto loaded = world().loadSceneFile(file);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.message().find("Walker: Engine.Rigidbody2D.bodyType: unknown value \"Floaty\""), std::string::npos)
      << loaded.message();
  // A failed load leaves nothing behind, not even the object whose component was refused.
  EXPECT_EQ(world().findObject("Walker"), nullptr);
}

TEST_F(SceneTest, TheExampleDemoWalksThroughItsGateAndLogsEachNotice) {
  // A world of its own, because the demo's template has to be found in the real asset directory.
  // Its notices still arrive in the fixture's log().
  engine::World w(engine::WorldSettings{PAWPARADE_ASSET_DIR, 1});
  auto file = dir.write("Demo.json", R"({"objects": [{"name": "PhysicsDemo", "template": "Templates/Examples/PhysicsDemo"}]})");
  auto loaded = w.loadSceneFile(file);
  ASSERT_TRUE(loaded) << loaded.message();
  // Cleared after loading, so the counts below cover only what the steps log.
  log().clear();
  // 600 steps are 10 s. The walker needs 3 s per crossing, so a fourth pass would be centred on
  // 10.5 s and begin at about 10.25 s, just after the end. A longer run would break the counts of
  // three.
  for (int i = 0; i < 600; ++i) w.step(1.0f / 60.0f);
  // From x = -96 at 64 units/s, back and forth between -96 and 96: through the gate at about
  // 1.5 s, 4.5 s and 7.5 s.
  EXPECT_EQ(log().count("PhysicsDemo/Walker: trigger enter Gate (tag Goal)"), 3u);
  EXPECT_EQ(log().count("PhysicsDemo/Gate: trigger enter Walker (tag Player)"), 3u);
  // The 8-radius walker overlaps the 16-wide gate over 32 units: half a second, 30 steps.
  EXPECT_EQ(log().count("PhysicsDemo/Walker: trigger exit after 29 stay notices from Gate (tag Goal)") +
                log().count("PhysicsDemo/Walker: trigger exit after 30 stay notices from Gate (tag Goal)"),
            3u);
  std::size_t gateExits = 0;
  // rfind with position 0 can only match at the start of the text, so this is a prefix test; each
  // match adds 1.
  for (const auto& e : log().entries()) gateExits += e.text.rfind("PhysicsDemo/Gate: trigger exit after", 0) == 0;
  EXPECT_EQ(gateExits, 3u);
  // Enter and exit alternate, the walker's before the gate's.
  std::vector<std::string> order;
  for (const auto& e : log().entries()) {
    bool walker = e.text.rfind("PhysicsDemo/Walker:", 0) == 0, gate = e.text.rfind("PhysicsDemo/Gate:", 0) == 0;
    if (!walker && !gate) continue;
    // Whatever is not an enter is taken for an exit. Any other line from these two objects would
    // therefore be counted as well and upset the total of 12.
    bool enter = e.text.find(": trigger enter ") != std::string::npos;
    order.push_back(std::string(walker ? "Walker" : "Gate") + (enter ? " enter" : " exit"));
  }
  const std::vector<std::string> pass = {"Walker enter", "Gate enter", "Walker exit", "Gate exit"};
  // Three passes of four notices each. Stays appear only as a number inside the exit line, so they
  // add no entries of their own.
  ASSERT_EQ(order.size(), 12u);
  // The remainder by 4 lays the same pattern over each pass: entry 6, for example, is compared
  // with pass[2], "Walker exit".
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], pass[i % 4]) << i;
}

}  // namespace
