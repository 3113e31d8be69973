// A scene whose talks cannot run says why on its first frame, once per load: a missing or
// still-open dialog manager, a message window manager without its templates or canvas, no
// player; a missing input or audio manager is only a warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services.hpp"
#include "app/sim/runner.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace {

// The pieces of a talking scene (assets/Scenes/TalkDemo.json has them all).
const std::string kCamera = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Engine.Camera"}]})";
// Clears isOpen explicitly: a Dialog.DialogManager whose fields leave it out counts as open, which
// is what kDialogStillOpen relies on.
const std::string kDialog = R"({"name": "DialogManager", "components": [{"type": "Dialog.DialogManager", "fields": {"isOpen": false}}]})";
const std::string kDialogStillOpen = R"({"name": "DialogManager", "components": [{"type": "Dialog.DialogManager"}]})";
// The canvas names "Main Camera" as its worldCamera, so a scene using this piece also lists
// kCamera.
const std::string kMessage = R"({"name": "MessageWindowManager",
  "components": [{"type": "Message.MessageWindowManager", "fields": {"managerCanvas": "MessageWindowManager/Windows",
     "messageCtrl": "Templates/Windows/MessageWindow", "choiceCtrl": "Templates/Windows/ChoiceWindow"}}],
  "children": [{"name": "Windows", "components": [{"type": "Engine.Canvas", "fields": {"worldCamera": "Main Camera"}}]}]})";
// Leaves out choiceCtrl. Its canvas has no worldCamera either, and the case using it expects
// managerCanvas not to be named, so a canvas without a camera draws no complaint.
const std::string kMessageNoChoice = R"({"name": "MessageWindowManager",
  "components": [{"type": "Message.MessageWindowManager", "fields": {"managerCanvas": "MessageWindowManager/Windows",
     "messageCtrl": "Templates/Windows/MessageWindow"}}],
  "children": [{"name": "Windows", "components": [{"type": "Engine.Canvas"}]}]})";
// Two objects in one string with the comma between them. sceneOf pastes it unchanged as a single
// element, and the result is still a valid JSON array.
const std::string kInputAndAudio = R"({"name": "InputManager", "components": [{"type": "InputMng.InputManager"}]},
  {"name": "AudioManager", "components": [{"type": "Audio.AudioManager"}]})";
// Starts 200 units below the origin, where the selectors stand. A contact needs about 24 (half the
// 32-unit box plus the radius of 8), and zero gravity keeps the player from drifting, so no
// contact happens until a test moves it.
const std::string kPlayer = R"({"name": "Player", "tag": "Player", "position": [0, -200],
  "components": [{"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}}, {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}}]})";
// Builds an object whose selector starts its child Talk, which hands on to its child End. The name
// also prefixes both event paths, so two selectors in one scene need different names. It is pasted
// in unescaped and must not contain quotes or backslashes.
std::string selector(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "Engine.BoxCollider2D", "fields": {"size": [32, 32], "isTrigger": true}},
      {"type": "Events.EventSelector", "fields": {"eventCtrl": [")" + name + R"(/Talk"]}}],
    "children": [{"name": "Talk", "active": false, "components": [{"type": "Events.MessageEventController",
      "fields": {"messagesKey": ["message1"], "eventCtrl": [")" + name + R"(/End"]}}]},
      {"name": "End", "active": false, "components": [{"type": "Events.EndEventController"}]}]})";
}
// Starts its event without a selector, so scenes with it can leave the player out. The path in
// eventCtrl repeats the object's own name, and the two must change together.
const std::string kAutoStarter = R"({"name": "Intro", "components": [{"type": "Events.AutoEventStarter",
    "fields": {"eventCtrl": "Intro/End", "checkFlagNum": 3}}],
  "children": [{"name": "End", "active": false, "components": [{"type": "Events.EndEventController"}]}]})";

// Joins the pieces with a comma before each one but the first: {a, b} gives {"objects": [a,\nb]},
// and an empty list gives an empty array. The pieces are not checked here; a malformed one shows
// up as a failed load.
std::string sceneOf(const std::vector<std::string>& objects) {
  std::string text = R"({"objects": [)";
  for (std::size_t i = 0; i < objects.size(); ++i) text += (i ? ",\n" : "") + objects[i];
  return text + "]}";
}

// Holds one world with headless services and a log capture. The tests write a scene as text, load
// it and look at the lines it logged. A second load in the same world keeps the automatic
// managers, so tests that need a clean start call freshWorld first.
class ConversationScene : public testing::Test {
 protected:
  ConversationScene() {
    // The setting is global to the log, not to this fixture, so the destructor turns the console
    // back on for the tests that follow.
    engine::Log::setConsoleEnabled(false);
    freshWorld();
  }
  // A new start of the game: the managers kept across loads go too.
  void freshWorld() {
    // The old world goes before the services it was attached to are replaced; the other way round
    // it would outlive them for a moment.
    world.reset();
    services = app::Services::headless({dir.path() / "data", {}});
    engine::WorldSettings settings{sim::defaultAssets(), 1};
    settings.moreAssetRoots = app::generatedAssetRoots();
    world = std::make_unique<engine::World>(settings);
    services->attach(*world);
  }
  ~ConversationScene() override {
    // Same order as in freshWorld. Left to the members, the world would also go first, being
    // declared last, but the reset makes that independent of the declaration order.
    world.reset();
    services.reset();
    engine::Log::setConsoleEnabled(true);
  }
  // Loads the scene and runs its first two frames; returns the lines at `level` that are about talks.
  std::vector<std::string> load(const std::string& text, engine::LogLevel level = engine::LogLevel::Error) {
    // Only lines of this load are counted afterwards, so a test that loads twice can expect
    // exactly one line each time.
    log.clear();
    auto file = dir.write("Scene.json", text);
    engine::LoadResult r = world->loadSceneFile(file);
    EXPECT_TRUE(r.ok()) << r.message();
    world->step(testing_support::kFrame);
    // The report comes on the first frame; the second would reveal one that is repeated every
    // frame.
    world->step(testing_support::kFrame);
    return talkLines(level);
  }
  std::vector<std::string> talkLines(engine::LogLevel level) const {
    std::vector<std::string> out;
    // The talk report is recognised by the document it points to. Other errors and warnings pass
    // unnoticed here, so a test that cares about them uses sim::errorLines instead.
    for (const auto& e : log.entries())
      if (e.level == level && e.text.find("docs/conversation-scene.md") != std::string::npos) out.push_back(e.text);
    return out;
  }

  testing_support::TempDir dir;
  engine::LogCapture log;
  std::unique_ptr<app::Services> services;
  std::unique_ptr<engine::World> world;
};

TEST_F(ConversationScene, WhatStopsTheTalksIsNamed) {
  const struct {
    const char* what;
    std::vector<std::string> objects;
    std::vector<const char*> named;     // each in the one error line
    std::vector<const char*> notNamed;  // in none of the lines
  } cases[] = {
      {"no managers",
       {kCamera, kPlayer, selector("Owl")},
       {"Owl: this scene's talks cannot run", "there is no Dialog.DialogManager", "isOpen true",
        "add one with \"isOpen\": false", "there is no Message.MessageWindowManager"},
       {"Player"}},
      // The player starts on the selector: its first contact makes the managers before any start.
      {"managers made automatically",
       {kCamera, R"({"name": "Player", "tag": "Player", "components": [{"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}},
          {"type": "Engine.CircleCollider2D", "fields": {"radius": 8}}]})", selector("Owl")},
       {"Dialog.DialogManager (made automatically) has isOpen true", "add one to the scene with \"isOpen\": false",
        "Message.MessageWindowManager (made automatically) has no messageCtrl (", "), no choiceCtrl (",
        "), no managerCanvas (the windows are made outside a canvas and not drawn); add one to the scene"},
       {"there is no"}},
      {"the dialog manager's isOpen left true",
       {kCamera, kDialogStillOpen, kMessage, kInputAndAudio, kPlayer, selector("Owl")},
       {"Dialog.DialogManager on \"DialogManager\" has isOpen true", "set \"isOpen\": false"},
       {"MessageWindowManager"}},
      {"no choice window",
       {kCamera, kDialog, kMessageNoChoice, kInputAndAudio, kPlayer, selector("Owl")},
       {"Message.MessageWindowManager on \"MessageWindowManager\" has no choiceCtrl (a question shows no answers"},
       {"Dialog.DialogManager", "messageCtrl", "managerCanvas", "add one"}},
      {"no player", {kCamera, kDialog, kMessage, kInputAndAudio, selector("Owl")}, {"no object tagged \"Player\""}, {"Manager"}},
      {"no player needed without a selector", {kCamera, kAutoStarter}, {"Dialog.DialogManager"}, {"Player"}},
  };
  for (const auto& c : cases) {
    // Without this, a manager made automatically in one case would still be there in the next and
    // change what is reported missing.
    freshWorld();
    const std::vector<std::string> errors = load(sceneOf(c.objects));
    // Several problems in one scene must share a single line. The assertion stops the test here
    // because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    for (const char* n : c.named) EXPECT_THAT(errors[0], HasSubstr(n)) << c.what;
    for (const char* n : c.notNamed) EXPECT_THAT(errors[0], Not(HasSubstr(n))) << c.what;
  }
}

TEST_F(ConversationScene, ASceneWithEverythingSaysNothing) {
  // One scene starts its talk through a selector and has a player; the other starts by itself and
  // has none, which must not be reported.
  for (const std::string& text : {sceneOf({kCamera, kDialog, kMessage, kInputAndAudio, kPlayer, selector("Owl")}),
                                  sceneOf({kCamera, kDialog, kMessage, kInputAndAudio, kAutoStarter})}) {
    freshWorld();
    EXPECT_THAT(load(text), testing::IsEmpty());
    EXPECT_THAT(talkLines(engine::LogLevel::Warning), testing::IsEmpty());
  }
  freshWorld();
  log.clear();
  ASSERT_TRUE(world->loadScene("TalkDemo").ok());
  world->step(testing_support::kFrame);
  // Stricter than the loop above: no error of whatever kind may be logged, not just none about
  // talks.
  EXPECT_THAT(sim::errorLines(log.entries()), testing::IsEmpty());
}

// A gap in a question's answer keys is told at load, before any talk reaches the step.
TEST_F(ConversationScene, AnswerKeysWithAGapAreToldAtLoad) {
  // The first key is empty while the second is set, which makes the gap at index 0. The object is
  // inactive and nothing starts it, so the report can only come from the load.
  const std::string asking = R"({"name": "Sign", "active": false, "components": [{"type": "Events.MessageEventController",
      "fields": {"messagesKey": ["message1"], "choiceTextsKey": ["", "button18"]}}]})";
  load(sceneOf({kCamera, kDialog, kMessage, kInputAndAudio, kPlayer, selector("Owl"), asking}));
  EXPECT_THAT(sim::errorLines(log.entries()),
              testing::ElementsAre(AllOf(HasSubstr("Sign: Events.MessageEventController.choiceTextsKey[0] is empty"),
                                         HasSubstr("answers keep their places"))));
}

TEST_F(ConversationScene, OnceALoadWhateverTheNumberOfStarters) {
  // Three starters, with every manager missing: the dialog and message managers belong to the
  // error, the input and audio managers to the warning.
  const std::string text = sceneOf({kCamera, kPlayer, selector("Owl"), selector("Rabbit"), kAutoStarter});
  EXPECT_EQ(load(text).size(), 1u);
  EXPECT_THAT(talkLines(engine::LogLevel::Warning),
              testing::ElementsAre(AllOf(HasSubstr("InputMng.InputManager"), HasSubstr("keys and pads still talk"),
                                         HasSubstr("Audio.AudioManager"))));
  for (int i = 0; i < 30; ++i) world->step(testing_support::kFrame);
  // The log has not been cleared since the load, so this counts the first report plus whatever the
  // 30 further frames added.
  EXPECT_EQ(talkLines(engine::LogLevel::Error).size(), 1u) << "not every frame";
  // The next load is told again (the automatic managers stayed across it).
  EXPECT_EQ(load(text).size(), 1u);
}

// What the error says is what happens: behind an automatic dialog manager the player's select
// starts nothing; once its isOpen is cleared the same selector starts its talk.
TEST_F(ConversationScene, TheAutomaticDialogManagerReallyBlocksTheTalk) {
  load(sceneOf({kCamera, kMessage, kInputAndAudio, kPlayer, selector("Owl")}));
  // The pointer is used by the lambdas below and stays good because this test loads no other
  // scene.
  engine::GameObject* player = world->findObject("Player");
  // Plays one frame: the key state is set between beginFrame and endEvents, and only then does the
  // world step, so the step sees this frame's input.
  auto frame = [&](bool select) {
    services->input.beginFrame();
    services->input.setKey(engine::Key::Z, select);
    services->input.endEvents();
    world->step(testing_support::kFrame);
  };
  // Four frames: away from the selector, onto it, select pressed, select released. Starting away
  // and ending with the key up gives the second call a new contact and a new press.
  auto walkUpAndTalk = [&] {
    player->transform().setPosition(engine::Vector2{0, -200});
    frame(false);
    player->transform().setPosition(engine::Vector2{0, 0});
    frame(false);
    frame(true);
    frame(false);
  };
  walkUpAndTalk();
  auto* dialog = world->findObjectOfType<Dialog::DialogManager>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->gameObject()->name(), "Dialog.DialogManager") << "made automatically";
  // The Talk child is in the scene from the start but inactive, and findObject does not return it
  // in that state. A null result therefore means the talk was not started.
  EXPECT_EQ(world->findObject("Owl/Talk"), nullptr) << "a talk started behind an open dialog";
  // This is the only change between the two walks, so the open dialog alone accounts for the
  // different outcome.
  dialog->isOpen = false;
  walkUpAndTalk();
  EXPECT_NE(world->findObject("Owl/Talk"), nullptr) << "the talk did not start";
}

}  // namespace
