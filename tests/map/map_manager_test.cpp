// The map manager: the follower line made from the joined-animal table (joining renumbers the
// line, a rebuild makes one follower per filled place), hiding and showing it, the reload that
// re-enables the map for one frame, the egg timer, and the player requests it passes on.

#include <gtest/gtest.h>

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/input/input.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/follower_controller.hpp"
#include "map/human_controller.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

using engine::Vector3;

namespace map_test {
// Counts how often the map re-enabled it.
class EnableCounter : public engine::Component {
 public:
  // The activation at scene load may be counted too, so a test compares with a value read
  // beforehand and not with zero.
  int enables = 0;
  template <class V>
  void fields(V&) {}
  void onEnable() override { ++enables; }
};
}  // namespace map_test

// The string is the type name that the Watcher object in kScene asks for, so the two have to stay
// the same.
PAWPARADE_REGISTER_COMPONENT(map_test::EnableCounter, "Test.EnableCounter");

namespace {
using map_test::EnableCounter;

// The null in the map list makes a reload meet an empty section next to a real one. Watcher sits
// below Field, so it notices when the whole section is switched off and on.
constexpr const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "Game.GameManager", "fields": {}}]},
  {"name": "MapManager", "components": [{"type": "Map.MapManager", "fields": {
     "player": "Player", "FollowerRoot": "Followers", "map": ["Field", null]}}]},
  {"name": "Field", "children": [{"name": "Watcher", "components": [{"type": "Test.EnableCounter"}]}]},
  {"name": "Followers"},
  {"name": "Player", "tag": "Player", "layer": 9, "components": [
     {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
     {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}},
     {"type": "Map.HumanController", "fields": {"rigid2D": "Player", "walkSpeed": 60}}]}
]})";

// The marker {id} stands in the object name and in the rigid2D reference; both must receive the
// same number, or the reference would name an object that does not exist.
constexpr const char* kFollower = R"({"objects": [{"name": "Animal{id}", "layer": 8, "components": [
  {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
  {"type": "Map.PlayerController", "fields": {"rigid2D": "Animal{id}"}}]}]})";


class MapLine : public testing_support::WorldFixture {
 protected:
  MapLine() {
    dir.write("Scenes/Map.json", kScene);
    // Templates exist for 3, 7 and 9 only, which lets a test use 42 as an animal without one.
    for (int id : {3, 7, 9}) {
      std::string t = kFollower;
      // Each search starts again from the front and ends because the digits put in never contain
      // the marker. The 4 is the length of {id}.
      for (auto at = t.find("{id}"); at != std::string::npos; at = t.find("{id}")) t.replace(at, 4, std::to_string(id));
      dir.write("Animals/" + std::to_string(id) + "/PlayerParent.json", t);
    }
    load();
  }
  // This is apart from the constructor because a test that rebuilds the world has to do it again:
  // the asset root and the services belong to the world. They are set before the scene loads, so
  // that its components can find them.
  void load() {
    world().assets().setRoot(dir.path());
    world().setService<engine::Input>(&input);
    world().setService<engine::PreferenceStore>(&store);
    EXPECT_TRUE(world().loadScene("Map"));
    InputMng::InputManager::GetInstance();
    Message::MessageWindowManager::GetInstance();
    Dialog::DialogManager::GetInstance()->isOpen = false;
    frame();
  }
  void frame() {
    input.beginFrame();
    input.endEvents();
    step();
  }
  // The line as (object name, place) pairs, in hierarchy order.
  std::vector<std::pair<std::string, int>> line() {
    std::vector<std::pair<std::string, int>> out;
    // The place is read from the follower and not counted from its position in the list, as the
    // two can differ: after two joins the list starts with place 2.
    for (Map::PlayerController* f : map().followers()) out.emplace_back(f->gameObject()->name(), f->attendanceNum);
    return out;
  }
  // What the animal-join event does.
  void join(int id, Vector3 at) {
    game().JoinAnimal(id);
    map().AnimalAlignment();
    map().AnimalCreate(at);
  }
  bool logged(engine::LogLevel level, std::string_view part) {
    for (const auto& e : log().entries())
      if (e.level == level && e.text.find(part) != std::string::npos) return true;
    return false;
  }
  // The managers and the player are looked up on every call, because a pointer kept across
  // rebuildWorld would point into the old world.
  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
  Map::MapManager& map() { return *Map::MapManager::GetInstance(); }
  Map::HumanController& player() { return *world().findObject("Player")->getComponent<Map::HumanController>(); }

  testing_support::TempDir dir;
  // The store takes its folder from dir, so it has to be declared after it: members are
  // initialised in the order of their declaration.
  engine::PreferenceStore store{dir.path() / "data"};
  engine::Input input;
};

using Line = std::vector<std::pair<std::string, int>>;

// The store is a member of the fixture and outlives the world, so the saved place reaches the
// second one. The player comes back at depth 200, not at the saved 0, and line place 0 is set to
// the same spot for the followers.
TEST_F(MapLine, WhenCreatedItPutsThePlayerAtTheSavedPlace) {
  game().DataSave({40, -20, 0}, true);
  rebuildWorld();
  load();
  EXPECT_EQ(player().transform().position(), (Vector3{40, -20, 200}));
  EXPECT_EQ(game().animalPos[0], (engine::Vector2{40, -20}));
}

TEST_F(MapLine, JoiningPutsTheNewcomerFirstAndMovesTheOthersBack) {
  join(3, {10, 20, 0});
  EXPECT_EQ(line(), (Line{{"Animal3", 1}}));
  EXPECT_EQ(map().followers()[0]->transform().position(), (Vector3{10, 20, 200}));
  join(7, {0, 0, 0});
  // The newcomer is added behind Animal3 in the hierarchy but stands before it in the line; the
  // place numbers decide who follows whom.
  EXPECT_EQ(line(), (Line{{"Animal3", 2}, {"Animal7", 1}})) << "the former first follows the newcomer";
  EXPECT_EQ(game().animalID[1], 7);
  EXPECT_EQ(game().animalID[2], 3);
}

TEST_F(MapLine, ARebuildMakesOneFollowerPerFilledPlaceAndSkipsMissingTemplates) {
  map().AllAnimalCreate({0, 0, 0});
  EXPECT_TRUE(line().empty()) << "an empty table makes nobody";

  game().animalID[1] = 9;
  game().animalID[2] = 42;  // no template for it
  // Place 3 stays empty and place 2 fails, yet animal 3 keeps place 4: a rebuild does not close up
  // the gaps in the table.
  game().animalID[4] = 3;
  map().AllAnimalCreate({5, 5, 0});
  EXPECT_EQ(line(), (Line{{"Animal9", 1}, {"Animal3", 4}}));
  EXPECT_TRUE(logged(engine::LogLevel::Error, "MapManager: no follower for animal 42: "));

  map().AnimalDestroy();
  // The line is checked one frame after the destroy call, when the followers are gone.
  frame();
  EXPECT_TRUE(line().empty());
}

TEST_F(MapLine, HideAndShowTheLine) {
  join(3, {});
  join(7, {});
  map().HideAnimal();
  // The argument true includes inactive objects; without it the hidden followers would not be
  // found.
  for (auto* f : world().findObject("Followers")->getComponentsInChildren<Map::PlayerController>(true))
    EXPECT_FALSE(f->gameObject()->activeSelf());
  map().ActivateAnimal();
  EXPECT_EQ(line().size(), 2u);
  for (auto* f : map().followers()) EXPECT_TRUE(f->gameObject()->activeInHierarchy());
}

TEST_F(MapLine, AReloadReEnablesEveryMapSectionAndLastsUntilTheNextFrame) {
  auto* watcher = world().findObject("Field/Watcher")->getComponent<EnableCounter>();
  const int before = watcher->enables;
  map().MapReload();
  // The section is switched off and on inside the call, so the count is already up by one before a
  // frame runs. The flag stays set until the next frame, which is how the player and the followers
  // come to stand still for it.
  EXPECT_EQ(watcher->enables, before + 1);
  EXPECT_TRUE(map().mapReload);
  frame();
  EXPECT_FALSE(map().mapReload);
}

// Both waits of 120 frames are two seconds, twice the timer, so an egg would have come if time had
// counted. After the flag is set and the message closed, 62 frames cover the one second with two
// to spare; the egg arrives and the timer is set to 300.
TEST_F(MapLine, TheEggTimerRunsOnlyInFreePlayAfterItsFlag) {
  map().SetEggTimer(1);
  EXPECT_TRUE(log().contains("Set egg timer 1"));
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(game().itemID[10], 0) << "nothing before flag 129";
  EXPECT_EQ(map().eggTimer, 1);

  game().FragSet(129, true);
  Message::MessageWindowManager::GetInstance()->isOpen = true;
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(map().eggTimer, 1) << "it does not count while a message is open";

  Message::MessageWindowManager::GetInstance()->isOpen = false;
  for (int i = 0; i < 62; ++i) frame();
  EXPECT_EQ(game().itemID[10], 1);
  EXPECT_EQ(map().eggTimer, 300);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(game().itemID[10], 1) << "the next one comes 300 seconds later";
}

// Entry 0 jumps to the end of the walk at once, so the followers head for the destination while
// the player is still on the way.
TEST_F(MapLine, AScriptedWalkMovesLinePlaceZeroToItsEndAtOnce) {
  map().PlayerMove({100, 0, 0}, 1);
  EXPECT_EQ(game().animalPos[0], (engine::Vector2{100, 0}));
  EXPECT_NE(player().transform().position().x, 100) << "the player itself walks there";
  map().PlayerAnimation("Banzai", 0.5f);
  EXPECT_TRUE(log().contains("PlayerAnimation Banzai:0.5"));
}

}  // namespace
