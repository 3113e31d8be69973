// Walls of a tile map: solid cells merged into few boxes, bodies stopped by them, and building
// again (re-enabled, copied) without doubling them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/tilemap.hpp"
#include "map/tilemap_colliders.hpp"
#include "world_fixture.hpp"

using Map::CellBlock;
using Map::TilemapColliders;

namespace {

// Sets its body's velocity each frame, as the field's walkers do, and notes what it touched.
class Walker : public engine::Component {
 public:
  engine::Vector2 velocity;
  std::vector<std::string> touched;  // "collision <tag>" / "trigger <tag>"
  void update() override { getComponent<engine::Rigidbody2D>()->setVelocity(velocity); }
  void onCollisionEnter2D(engine::Collision2D& c) override {
    touched.push_back("collision " + c.tag());
  }
  void onTriggerEnter2D(engine::Collider2D& o) override { touched.push_back("trigger " + o.tag()); }
};

class TilemapWalls : public testing_support::WorldFixture {
 protected:
  // A 32-unit map at the origin whose keys 'w' and 'g' draw nothing: only the walls matter here.
  TilemapColliders* walls(std::vector<std::string> rows, const std::string& solid = "w",
                          engine::GameObject* parent = nullptr) {
    auto* o = world().createObject("Field", parent);
    auto* map = o->addComponent<engine::Tilemap>();
    engine::TileLegendEntry w, g;
    w.key = "w";
    g.key = "g";
    map->legend = {w, g};
    map->rows = std::move(rows);
    auto* c = o->addComponent<TilemapColliders>();
    c->solid = solid;
    c->tag = "Wall";
    c->rebuild();  // the map's rows were set after the walls first woke
    return c;
  }

  // Live pieces under an object: children not on their way out.
  static std::vector<engine::GameObject*> pieces(engine::GameObject* o) {
    std::vector<engine::GameObject*> out;
    for (const auto& ch : o->children())
      if (!ch->destroyRequested()) out.push_back(ch.get());
    return out;
  }

  engine::PhysicsWorld2D& physics() { return engine::PhysicsWorld2D::of(world()); }

  bool told(engine::LogLevel level, std::string_view piece) {
    for (const auto& e : log().entries())
      if (e.level == level && e.text.find(piece) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TilemapWalls, SolidCellsMergeIntoFewBoxes) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<CellBlock> blocks;
  } cases[] = {
      {"L shape", {"w..", "w..", "www"}, {{0, 0, 1, 2}, {0, 2, 3, 1}}},
      {"full block", {"www", "www"}, {{0, 0, 3, 2}}},
      {"checkerboard",
       {"w.w.", ".w.w", "w.w."},
       {{0, 0, 1, 1}, {2, 0, 1, 1}, {1, 1, 1, 1}, {3, 1, 1, 1}, {0, 2, 1, 1}, {2, 2, 1, 1}}},
      {"runs of other lengths do not stack",
       {"ww.", "www", "ww."},
       {{0, 0, 2, 1}, {0, 1, 3, 1}, {0, 2, 2, 1}}},
      {"a gap splits a column", {"w", ".", "w", "w"}, {{0, 0, 1, 1}, {0, 2, 1, 2}}},
      {"short rows, other keys", {"gww", "gw", "gwwg"}, {{1, 0, 2, 1}, {1, 1, 1, 1}, {1, 2, 2, 1}}},
      {"nothing solid", {"ggg", "..."}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* w = walls(c.rows);
    EXPECT_EQ(w->blocks(), c.blocks);
    EXPECT_EQ(pieces(w->gameObject()).size(), c.blocks.size());
    world().destroy(w->gameObject());
    step();
  }
}

TEST_F(TilemapWalls, EachBoxIsAStaticTaggedChildOnTheMapsLayer) {
  auto* holder = world().createObject("Map");
  holder->transform().setPosition({100, 200, 0});
  auto* w = walls({"w..", "w..", "www"}, "w", holder);
  w->gameObject()->setLayer(3);
  w->isTrigger = true;
  w->rebuild();
  auto kids = pieces(w->gameObject());
  ASSERT_EQ(kids.size(), 2u);

  struct Expect {
    const char* name;
    engine::Vector2 centre;  // world units: the map's top-left is (100, 200)
    engine::Vector2 size;
  } expected[] = {{"Collider_0", {116, 168}, {32, 64}}, {"Collider_1", {148, 120}, {96, 32}}};
  for (std::size_t i = 0; i < kids.size(); ++i) {
    engine::GameObject* k = kids[i];
    EXPECT_EQ(k->name(), expected[i].name);
    EXPECT_EQ(k->tag(), "Wall");
    EXPECT_EQ(k->layer(), 3);
    EXPECT_EQ(k->transform().position().xy(), expected[i].centre);
    auto* rb = k->getComponent<engine::Rigidbody2D>();
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->bodyType, engine::RigidbodyType2D::Static);
    auto* box = k->getComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, expected[i].size);
    EXPECT_TRUE(box->isTrigger);
  }
}

TEST_F(TilemapWalls, AWalkerStopsAtAWallAndPassesATrigger) {
  struct Case {
    bool isTrigger;
    bool stopped;
    const char* touched;
  } cases[] = {{false, true, "collision Wall"}, {true, false, "trigger Wall"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isTrigger ? "trigger" : "solid");
    // The wall is column 2: x 64 … 96, y −96 … 0.
    auto* w = walls({"..w", "..w", "..w"});
    w->isTrigger = c.isTrigger;
    w->rebuild();
    auto* o = world().createObject("Walker");
    o->transform().setPosition({16, -48, 0});
    auto* rb = o->addComponent<engine::Rigidbody2D>();
    rb->gravityScale = 0;
    rb->fixedRotation = true;
    o->addComponent<engine::CircleCollider2D>()->radius = 8;
    auto* walker = o->addComponent<Walker>();
    walker->velocity = {200, 0};
    step(60);
    float x = o->transform().position().x;
    if (c.stopped) {
      EXPECT_NEAR(x, 56, 1.0f) << "against the wall's face, radius 8 off";
    } else {
      EXPECT_GT(x, 180);
    }
    EXPECT_NEAR(o->transform().position().y, -48, 0.5f);
    ASSERT_FALSE(walker->touched.empty());
    EXPECT_EQ(walker->touched.front(), c.touched);
    world().destroy(o);
    world().destroy(w->gameObject());
    step();
  }
}

TEST_F(TilemapWalls, BuildingAgainNeverDoublesTheWalls) {
  auto* w = walls({"w.w", "w.w"});  // two boxes
  engine::GameObject* field = w->gameObject();
  step();
  ASSERT_EQ(physics().bodyCount(), 2u);

  // The component switched off takes its walls out; on again, the same two are back.
  w->setEnabled(false);
  step();
  EXPECT_EQ(physics().bodyCount(), 0u);
  w->setEnabled(true);
  step();
  EXPECT_EQ(physics().bodyCount(), 2u);
  EXPECT_EQ(pieces(field).size(), 2u);

  // The whole object off and on.
  field->setActive(false);
  step();
  EXPECT_EQ(physics().bodyCount(), 0u);
  field->setActive(true);
  step();
  EXPECT_EQ(physics().bodyCount(), 2u);
  EXPECT_EQ(pieces(field).size(), 2u);

  // A copy of the live map brings the built pieces along; it builds its own instead.
  auto* copy = world().instantiate(*field);
  step();
  EXPECT_EQ(pieces(copy).size(), 2u);
  EXPECT_EQ(physics().bodyCount(), 4u);

  // Rows changed from code: a rebuild follows them.
  field->getComponent<engine::Tilemap>()->rows = {"www", "www"};
  w->rebuild();
  step();
  EXPECT_EQ(pieces(field).size(), 1u);
  EXPECT_EQ(physics().bodyCount(), 3u);
}

TEST_F(TilemapWalls, MistakesAreToldWithThePath) {
  auto* lone = world().createObject("Lone");
  lone->addComponent<TilemapColliders>()->solid = "w";
  EXPECT_TRUE(told(engine::LogLevel::Error, "Lone: Map.TilemapColliders: needs an Engine.Tilemap"));

  auto* w = walls({"wq"}, "wq");
  EXPECT_TRUE(told(engine::LogLevel::Warning,
                   "Field: Map.TilemapColliders.solid: the map's legend has no key 'q'"));
  EXPECT_EQ(w->blocks(), (std::vector<CellBlock>{{0, 0, 2, 1}})) << "the cells still block";
}

TEST_F(TilemapWalls, AMapFromSceneDataHasItsWallsWhenTheSceneWakes) {
  testing_support::TempDir dir;
  auto file = dir.write("Scenes/Field.json", R"({"objects": [
    {"name": "Ground", "layer": 2, "position": [0, 64], "components": [
      {"type": "Map.TilemapColliders", "fields": {"solid": "tw", "tag": "Wall"}},
      {"type": "Engine.Tilemap", "fields": {"cellSize": 16,
        "legend": [{"key": "t"}, {"key": "w"}, {"key": "g"}],
        "rows": ["tttt", "tggw", "tttt"]}}]}]})");
  auto loaded = world().loadSceneFile(file);
  ASSERT_TRUE(loaded) << loaded.message();
  auto* w = world().findObject("Ground")->getComponent<TilemapColliders>();
  // Listed before the map, the walls still read its rows: every field is set before any wakes.
  EXPECT_EQ(w->blocks(),
            (std::vector<CellBlock>{{0, 0, 4, 1}, {0, 1, 1, 1}, {3, 1, 1, 1}, {0, 2, 4, 1}}));
  auto* top = world().findObject("Ground/Collider_0");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->transform().position().xy(), (engine::Vector2{32, 56}));
  EXPECT_EQ(top->getComponent<engine::BoxCollider2D>()->size, (engine::Vector2{64, 16}));
  EXPECT_EQ(top->layer(), 2);
  step();
  EXPECT_EQ(physics().bodyCount(), 4u);
}

}  // namespace
