// A scene's physics settings: its gravity and the layer pairs that never meet, while the scene
// (and the component) lasts.

#include <gtest/gtest.h>

#include "engine/physics/physics_settings.hpp"
#include "physics_fixture.hpp"

namespace {

using engine::Vector2;
using physics_test::PhysicsFixture;

// Both load helpers use ASSERT_TRUE, which on failure leaves only the helper. The calling test
// carries on, so a failed load shows up there as further failures.
class PhysicsSettingsTest : public PhysicsFixture {
 protected:
  // The field's settings: followers (8) meet neither each other nor the player (9); no gravity.
  void loadField(const std::string& pairs = R"([{"a": 8, "b": 8}, {"a": 8, "b": 9}])") {
    // The raw string is closed around `pairs` and opened again after it, so `pairs` must be the
    // text of a whole JSON array.
    auto file = dir.write("Scenes/Field.json", R"({"objects": [
      {"name": "Settings", "components": [{"type": "Engine.Physics2DSettings",
        "fields": {"gravity": [0, 0], "ignoreLayerPairs": )" +
                                                   pairs + R"(}}]}]})");
    auto loaded = world().loadSceneFile(file);
    ASSERT_TRUE(loaded) << loaded.message();
  }
  void loadEmpty() {
    // This scene has no settings component. Loading it takes the earlier scene's component away,
    // which is what triggers the restore.
    auto file = dir.write("Scenes/Empty.json", R"({"objects": [{"name": "Nothing"}]})");
    auto loaded = world().loadSceneFile(file);
    ASSERT_TRUE(loaded) << loaded.message();
  }

  testing_support::TempDir dir;
};

TEST_F(PhysicsSettingsTest, TheFieldsLayersAndGravityHoldWhileItsSceneIsLoaded) {
  loadField();
  EXPECT_EQ(physics().gravity(), (Vector2{0, 0}));
  // {9, 8} is the listed pair turned round, so the matrix must be symmetric. {5, 8} is not in the
  // scene's list; it is apart by default and must stay so.
  struct Case {
    int a, b;
    bool meet;
  } cases[] = {{8, 8, false}, {8, 9, false}, {9, 8, false}, {9, 9, true},
               {8, 0, true},  {0, 9, true},  {5, 5, true},  {5, 8, false}};
  for (const Case& c : cases)
    EXPECT_EQ(physics().layersCollide(c.a, c.b), c.meet) << c.a << "," << c.b;

  // The next scene starts from the values there were before.
  loadEmpty();
  EXPECT_EQ(physics().gravity(), (Vector2{0, -313.92f}));
  // Among these cases layer 5 meets only itself: {5, 5} gives true == true, {5, 8} gives true ==
  // false, and {8, 9} gives false == false, so 8 and 9 meet again.
  for (const Case& c : cases)
    EXPECT_EQ(physics().layersCollide(c.a, c.b), (c.a == 5) == (c.b == 5)) << c.a << "," << c.b;
}

TEST_F(PhysicsSettingsTest, WalkersPassWhatTheirLayerDoesNotMeet) {
  loadField();
  // Walkers going right along y = 0, 100, 200 … with something in their way at x = 60.
  struct Case {
    int layer, otherLayer;
    bool blocked;
  } cases[] = {{8, 8, false}, {8, 9, false}, {9, 8, false}, {8, 0, true}, {9, 9, true}};
  std::vector<engine::GameObject*> movers;
  // Lanes are 100 apart, while a wall reaches 20 and a walker 8 to either side of its line, so no
  // lane disturbs another.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    float y = 100.0f * i;
    auto* m = walker("Mover" + std::to_string(i), {0, y});
    m->setLayer(cases[i].layer);
    auto* rb = &body(m);
    // walker() sets the scale to 0. Left so, the check on y below would pass whatever gravity the
    // scene had set.
    rb->gravityScale = 1;  // gravity (0, 0) keeps it on its line anyway
    m->getComponent<physics_test::Walker>()->velocity = {120, 0};
    auto* wall = box("Wall" + std::to_string(i), {60, y}, {16, 40}, "Wall", false);
    wall->setLayer(cases[i].otherLayer);
    movers.push_back(m);
  }
  step(60);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Vector2 p = movers[i]->transform().position().xy();
    SCOPED_TRACE(std::to_string(c.layer) + " against " + std::to_string(c.otherLayer));
    // A blocked walker stops at 44: the wall's centre at 60, less its half width 8 and the
    // walker's radius 8. An unblocked one covers nearly 120 in the second.
    if (c.blocked)
      EXPECT_NEAR(p.x, 60 - 8 - 8, 1.0f);
    else
      EXPECT_GT(p.x, 100);
    EXPECT_NEAR(p.y, 100.0f * i, 0.5f) << "no gravity";
  }
}

TEST_F(PhysicsSettingsTest, BadPairsAreToldWithThePathAndTheRestApplies) {
  loadField(R"([{"a": 40, "b": 9}, {"a": 8, "b": -1}, {"a": 8, "b": 9}])");
  EXPECT_EQ(logged(engine::LogLevel::Error,
                   "Settings: Engine.Physics2DSettings.ignoreLayerPairs[0]: layers are 0 … 31, "
                   "not 40 and 9"),
            1u);
  EXPECT_EQ(logged(engine::LogLevel::Error, "ignoreLayerPairs[1]"), 1u);
  EXPECT_FALSE(physics().layersCollide(8, 9));
  // Restoring skips what was never applied.
  loadEmpty();
  EXPECT_TRUE(physics().layersCollide(8, 9));
  // Still the two errors from loading, so the restore added none for the refused pairs.
  EXPECT_EQ(logged(engine::LogLevel::Error, "layers"), 2u);
}

TEST_F(PhysicsSettingsTest, WholeNumbersOnlyForLayers) {
  auto file = dir.write("Scenes/Bad.json", R"({"objects": [
    {"name": "Settings", "components": [{"type": "Engine.Physics2DSettings",
      "fields": {"ignoreLayerPairs": [{"a": 8.5, "b": 9}]}}]}]})");
  // A fraction fails the whole load, unlike an out-of-range layer, which is logged and skipped.
  // loadField() asserts success, so it cannot be used here.
  auto loaded = world().loadSceneFile(file);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.message().find("Engine.Physics2DSettings.ignoreLayerPairs[0].a"),
            std::string::npos)
      << loaded.message();
}

TEST_F(PhysicsSettingsTest, SwitchedOffItPutsBackWhatItChanged) {
  physics().setLayersCollide(8, 9, false);  // already so before: stays so
  auto* o = world().createObject("Settings");
  auto* s = o->addComponent<engine::Physics2DSettings>();  // awake with the defaults
  // Switched off before its fields are written, so that enabling it again is what applies them.
  s->setEnabled(false);
  s->gravity = {0, -50};
  s->ignoreLayerPairs = {{3, 4}, {8, 9}};
  s->setEnabled(true);
  EXPECT_EQ(physics().gravity(), (Vector2{0, -50}));
  EXPECT_FALSE(physics().layersCollide(3, 4));

  s->setEnabled(false);
  EXPECT_EQ(physics().gravity(), (Vector2{0, -313.92f}));
  EXPECT_TRUE(physics().layersCollide(3, 4));
  // Restoring means the earlier state, not "collide": 3 and 4 met before and do again, while 8 and
  // 9 were already apart.
  EXPECT_FALSE(physics().layersCollide(8, 9));
}

}  // namespace
