// The title screen: it is up at start-up and pauses the field; the focus moves between its three
// buttons; continue and new game each run once, load or reset the game and start play; the
// prologue plays once after five idle seconds.

#include <gtest/gtest.h>

#include "dialog/dialog_manager.hpp"
#include "dialog/game_title_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/follower_controller.hpp"
#include "map/human_controller.hpp"
#include "map/map_manager.hpp"
#include "world_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The player stands away from the origin so that a reset to 0, 0 can be seen, and at z 200, which
// the expected positions keep. The dialog manager gets no option template, so choosing the options
// from this title cannot open them.
constexpr const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "Game.GameManager"}]},
  {"name": "InputManager", "components": [{"type": "InputMng.InputManager"}]},
  {"name": "DialogManager", "components": [{"type": "Dialog.DialogManager", "fields": {"gameTitle": "Title"}}]},
  {"name": "MapManager", "components": [{"type": "Map.MapManager", "fields": {
     "player": "Player", "FollowerRoot": "Followers", "map": ["Field"]}}]},
  {"name": "Field", "children": [{"name": "Sign"}]},
  {"name": "Followers"},
  {"name": "Player", "tag": "Player", "position": [50, 50, 200], "components": [
     {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
     {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}},
     {"type": "Map.HumanController", "fields": {"rigid2D": "Player", "walkSpeed": 100}}]}
]})";

// Three buttons and a frame; the animator's table has the two states the title plays.
constexpr const char* kTitle = R"({"objects": [
  {"name": "Title", "active": false, "components": [
     {"type": "Engine.RectTransform"},
     {"type": "Engine.Animator", "fields": {"controller": "TitleAnim"}},
     {"type": "Dialog.GameTitleController", "fields": {
        "continueButton": "Title/Continue", "startButton": "Title/Start", "optionButton": "Title/Option",
        "selectionFlame": "Title/Frame", "GameTitleAnima": "Title"}}],
   "children": [
     {"name": "Continue", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}, {"type": "Engine.Button"}]},
     {"name": "Start", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}, {"type": "Engine.Button"}]},
     {"name": "Option", "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Image"}, {"type": "Engine.Button"}]},
     {"name": "Frame", "components": [{"type": "Engine.RectTransform"},
        {"type": "Dialog.SelectionFlame", "fields": {
           "choice": ["Title/Continue", "Title/Start", "Title/Option"], "thisrect": "Title/Frame"}}]}]}]})";

constexpr const char* kTitleAnim = R"({"states": {
  "Idle": {"loop": true, "length": 1}, "Prologue": {"loop": false, "length": 3},
  "GameStart": {"loop": false, "length": 1}, "Other": {"loop": true, "length": 1}}})";

constexpr const char* kFollower = R"({"objects": [{"name": "Animal5", "tag": "Follower", "components": [
  {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0, "fixedRotation": true}},
  {"type": "Map.PlayerController", "fields": {"rigid2D": "Animal5"}}]}]})";

// Starts the game on its title from files in a temporary folder. The store keeps its data in that
// folder across restart(), so a save made in one run is found by the next, while the world and the
// store object are new.
class Title : public testing_support::WorldFixture {
 protected:
  Title() {
    dir.write("Scenes/Title.json", kScene);
    dir.write("Title.json", kTitle);
    dir.write("TitleAnim.anim.json", kTitleAnim);
    dir.write("Animals/5/PlayerParent.json", kFollower);
    dir.write("MasterData/Localization.csv", "key,jp,en,es\n");
    start();
  }
  // A new run of the game on the same store, as after quitting.
  void start() {
    // Runs at the first start and again in restart(), so it sets what a new world needs before the
    // scene loads: the asset root, the store and the input. The files are still there from the
    // constructor.
    world().assets().setRoot(dir.path());
    store = std::make_unique<engine::PreferenceStore>(dir.path() / "data");
    world().setService<engine::PreferenceStore>(store.get());
    world().setService<engine::Input>(&input);
    ASSERT_TRUE(world().loadScene("Title"));
    tick();
  }
  void restart() {
    // The order keeps the world off a freed store: its pointer is cleared, the old world goes, and
    // then the store is freed. Without that reset, the assignment in start() would build the new
    // store on the same folder while the old one still lived.
    world().setService<engine::PreferenceStore>(nullptr);
    rebuildWorld();
    store.reset();
    start();
  }
  void TearDown() override {
    WorldFixture::TearDown();
    store.reset();
  }

  void tick(bool select = false, engine::Vector2 move = {}) {
    input.beginFrame();
    input.setKey(engine::Key::Z, select);
    input.setVirtualAxis("Move", move);
    input.endEvents();
    step();
  }
  void idle(float seconds) {
    // The added half rounds to the nearest frame, so a product that lands just under a whole
    // number loses none: 1.2 s gives 72 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) tick();
  }

  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
  Dialog::DialogManager& dialog() { return *Dialog::DialogManager::GetInstance(); }
  Dialog::GameTitleController* title() { return world().findObjectOfType<Dialog::GameTitleController>(); }
  Map::MapManager& map() { return *Map::MapManager::GetInstance(); }
  engine::GameObject* player() { return world().findObject("Player"); }

  testing_support::TempDir dir;
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Input input;
};

TEST_F(Title, TheGameStartsOnTheTitleWithTheFieldPaused) {
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(dialog().isOpen);
  EXPECT_EQ(title()->gameObject()->parent(), dialog().gameObject()) << "dialogs open under their manager";
  for (int i = 0; i < 10; ++i) tick(false, {0, 1});
  EXPECT_EQ(player()->getComponent<engine::Rigidbody2D>()->velocity(), (engine::Vector2{0, 0}))
      << "the player does not walk while the title is up";
  EXPECT_FALSE(game().isStart);
}

TEST_F(Title, HoldingDownRightMovesTheFocusToStartThenOptionsAndStops) {
  std::vector<int> focus;
  // The stick points right and down at once: the first frame goes right from continue to start,
  // the second down to the options, and the last two stay there. Unlike in the option dialog, a
  // held direction steps again in the very next frame.
  for (int i = 0; i < 4; ++i) {
    tick(false, {0.7f, -0.7f});
    focus.push_back(title()->buttonID);
  }
  EXPECT_EQ(focus, (std::vector<int>{1, 2, 2, 2}));
  tick(false, {0, 0.5f});
  EXPECT_EQ(title()->buttonID, 0) << "up from options goes back to continue";
}

TEST_F(Title, NewGameResetsThePlaceAndTheProgressAndStartsPlay) {
  game().FragSet(7, true);
  tick(false, {1, 0});  // to "start"
  tick();
  tick(true);
  ASSERT_TRUE(title()->buttonPush);
  EXPECT_FALSE(world().findObject("Title/Continue")) << "the buttons hide at once";
  idle(0.5f);
  EXPECT_FALSE(game().flagID[7]) << "the progress is reset a frame after the choice";
  EXPECT_EQ(player()->transform().position(), (engine::Vector3{0, 0, 200}));
  EXPECT_EQ(game().cameraTargetPos, (engine::Vector3{0, 0, 0}));
  EXPECT_NE(game().firstStartupDate[0], 0);
  EXPECT_FALSE(game().isStart) << "play starts a second later";
  // 0.5 and 0.6 s make 1.1 s since the choice, just past the second that play waits for.
  idle(0.6f);
  EXPECT_TRUE(game().isStart);
  EXPECT_FALSE(dialog().isOpen);
  EXPECT_EQ(title(), nullptr);
}

TEST_F(Title, ContinueRunsOnceAndFindsThePlayerWhereTheGameWasSaved) {
  // A saved game with one animal in the line, then a fresh start of the program.
  game().JoinAnimal(5);
  // The saved place has z 0, yet the player is expected back at z 200: x and y come from the save
  // and the depth does not.
  game().DataSave({120, -64, 0}, true);
  restart();
  ASSERT_NE(title(), nullptr);

  tick(true);                  // select on "continue"
  // This call comes before the reload, which runs a frame after the choice. A single animal in the
  // line afterwards shows that it started nothing more.
  title()->OnClickContinue();  // and a click on it right after
  idle(1.2f);
  EXPECT_TRUE(game().isStart);
  EXPECT_EQ(player()->transform().position(), (engine::Vector3{120, -64, 200}));
  ASSERT_EQ(map().followers().size(), 1u) << "the line is rebuilt once, not once per press";
  EXPECT_EQ(map().followers()[0]->attendanceNum, 1);
  EXPECT_EQ(map().followers()[0]->transform().position(), (engine::Vector3{120, -64, 200}));
}

TEST_F(Title, ContinueWithoutASaveStampsTheFirstStartLikeANewGame) {
  ASSERT_EQ(game().saveNumber, 0);
  tick(true);
  idle(1.2f);
  EXPECT_TRUE(game().isStart);
  EXPECT_NE(game().firstStartupDate[0], 0);
  EXPECT_TRUE(map().followers().empty());
}

TEST_F(Title, ThePrologueStartsOnceFiveSecondsAfterTheTitleShows) {
  auto* anim = title()->gameObject()->getComponent<engine::Animator>();
  idle(2);
  tick(false, {1, 0});  // moving the focus does not restart the count
  // 2 s and 2.8 s with the single frames make a little over 4.8 s, still short of 5, and the next
  // 0.3 s go past it. Had the move restarted the count, it would stand at about 3.1 s by then.
  idle(2.8f);
  EXPECT_FALSE(title()->prologue);
  idle(0.3f);
  EXPECT_TRUE(title()->prologue);
  EXPECT_EQ(anim->currentState(), "Prologue");
  // This state is a marker: another start of the prologue within the next 3 s would replace it.
  anim->play("Other");
  idle(3);
  EXPECT_EQ(anim->currentState(), "Other") << "it plays once";
}

TEST_F(Title, OptionsKeepTheTitleWhileTheOptionDialogCannotOpen) {
  // Down from continue goes straight to the options button, passing over start.
  tick(false, {0, -1});
  tick();
  tick(true);
  EXPECT_NE(title(), nullptr);
  EXPECT_TRUE(dialog().isOpen);
  // buttonPush marks a choice that has been taken, so false here means that the failed opening has
  // not used it up.
  EXPECT_FALSE(title()->buttonPush);
}

TEST_F(Title, MapReloadReEnablesTheMapAndHoldsTheFieldForOneFrame) {
  // Select on continue. mapReload is up in the frame after the choice and down again one frame
  // later.
  tick(true);
  tick();  // the frame after the choice: the reload
  EXPECT_TRUE(map().mapReload);
  tick();
  EXPECT_FALSE(map().mapReload);
}

}  // namespace
