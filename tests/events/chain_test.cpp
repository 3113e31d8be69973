// A scripted scene run end to end in a small scene file, frame by frame, with the real windows:
// contact and prompt, the facing test, select, a message with pages ending in a question with two
// answers and three successors, an item step, a save step and an end step.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dialog/dialog_manager.hpp"
#include "engine/input/input.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/choice_window_controller.hpp"
#include "message/message_window_controller.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = fs::path(__FILE__).parent_path() / ".." / ".." / "assets";

constexpr const char* kScene = R"({"objects": [
  {"name": "Managers", "components": [
     {"type": "Message.MessageWindowManager", "fields": {
        "messageCtrl": "Templates/Windows/MessageWindow", "choiceCtrl": "Templates/Windows/ChoiceWindow"}}]},
  {"name": "Player", "tag": "Player", "position": [-120, 0], "components": [
     {"type": "Engine.Rigidbody2D", "fields": {"gravityScale": 0}},
     {"type": "Engine.CircleCollider2D", "fields": {"radius": 4}}]},
  {"name": "Hen", "position": [0, 0], "components": [
     {"type": "Engine.BoxCollider2D", "fields": {"size": [48, 48], "isTrigger": true}},
     {"type": "Events.EventSelector", "fields": {"eventCtrl": ["Hen/Ask"], "checkFlagNum": [0], "hukidashi": "Hen/Bubble"}}],
   "children": [
     {"name": "Bubble", "active": false},
     {"name": "Ask", "active": false, "components": [
        {"type": "Events.MessageEventController", "fields": {
           "faceID": 3, "messagesKey": ["hello", "question"], "choiceTextsKey": ["yes", "no"],
           "eventCtrl": ["Hen/Give", "Hen/Bye", "Hen/Unused"]}}]},
     {"name": "Give", "active": false, "components": [
        {"type": "Events.ItemGetEventController", "fields": {
           "faceID": 3, "messagesKey": ["gift"], "itemID": 7, "getValue": 2, "eventCtrl": "Hen/Save"}}]},
     {"name": "Save", "active": false, "components": [
        {"type": "Events.DataSaveEventController", "fields": {"savePos": "Hen", "eventCtrl": "Hen/Bye"}}]},
     {"name": "Bye", "active": false, "components": [
        {"type": "Events.EndEventController", "fields": {"onFrag": 0}}]},
     {"name": "Unused", "active": false}]}]})";

// A question asked as soon as the field is idle, with the answers and successors a case gives;
// the successors are plain objects, so the test sees which one was enabled.
std::string askScene(const std::string& choiceTextsKey, const std::string& eventCtrl) {
  return R"({"objects": [
  {"name": "Managers", "components": [
     {"type": "Message.MessageWindowManager", "fields": {
        "messageCtrl": "Templates/Windows/MessageWindow", "choiceCtrl": "Templates/Windows/ChoiceWindow"}}]},
  {"name": "Hen", "components": [{"type": "Events.AutoEventStarter", "fields": {"checkFlagNum": 50, "eventCtrl": "Hen/Ask"}}],
   "children": [
     {"name": "Ask", "active": false, "components": [
        {"type": "Events.MessageEventController", "fields": {
           "faceID": 3, "messagesKey": ["question"], "choiceTextsKey": )" +
         choiceTextsKey + R"(, "eventCtrl": )" + eventCtrl + R"(}}]},
     {"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "C", "active": false}]}]})";
}

class Chain : public testing_support::WorldFixture {
 protected:
  Chain() {
    fs::create_directories(dir.path() / "Templates");
    fs::copy(kAssets / "Templates/Windows", dir.path() / "Templates/Windows", fs::copy_options::recursive);
    dir.write("MasterData/Localization.csv",
              "key,jp,en,es\nbutton35,はなす,Talk,Hablar\nbutton36,つぎへ,Next,Seguir\nbutton19,えらぶ,Choose,Elegir\n"
              "hello,こんにちは,Hello!,Hola\nquestion,たまご？,An egg?,Un huevo?\nyes,はい,Yes,Si\nno,いいえ,No,No\n"
              "gift,{0}をもらった,You got {0}.,Tienes {0}.\nitem7,たまご,egg,huevo\nmaybe,たぶん,Maybe,Quizas\n");
    store = std::make_unique<engine::PreferenceStore>(dir.path() / "data");
    load(kScene);
  }
  // Starts the scene in a fresh world (the log keeps every line).
  void load(const std::string& scene) {
    if (loaded_) rebuildWorld();
    loaded_ = true;
    dir.write("Scenes/Chain.json", scene);
    world().assets().setRoot(dir.path());
    world().assets().addRoot(PAWPARADE_GENERATED_ASSET_DIR);  // the windows' art and the portraits
    world().setService<engine::PreferenceStore>(store.get());
    world().setService<engine::Input>(&input);
    EXPECT_TRUE(world().loadScene("Chain"));
    Game::GameManager::GetInstance()->language = 2;
    Dialog::DialogManager::GetInstance()->isOpen = false;
    InputMng::InputManager::GetInstance();
    tick();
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
  void press() {
    tick(true);
    tick();
  }
  // Types the window's current page out.
  void typeOut() {
    for (int i = 0; i < 200; ++i) {
      auto* w = world().findObjectOfType<Message::MessageWindowController>();
      if (!w || w->textCharNumber >= Message::MessageWindowController::Utf16Length(w->messages[w->messageNumber])) return;
      tick();
    }
  }
  // Picks answer k of the question on screen (1 left, 2 right, 3 top, 4 bottom) and waits for the
  // choice window's report.
  void pick(int k) {
    const engine::Vector2 towards[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    tick(false, towards[k - 1]);
    tick(true);
    for (int i = 0; i < 60 && message().returnValue == 0; ++i) tick();
  }
  bool active(const char* path) { return world().findObject(path) != nullptr; }
  std::size_t errorsSaying(std::string_view part) {
    return static_cast<std::size_t>(std::count_if(log().entries().begin(), log().entries().end(), [&](const auto& e) {
      return e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos;
    }));
  }
  Message::MessageWindowManager& message() { return *Message::MessageWindowManager::GetInstance(); }
  InputMng::InputManager& controls() { return *InputMng::InputManager::GetInstance(); }
  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
  void moveTo(engine::Vector2 p) {
    world().findObject("Player")->transform().setPosition(p);
    game().humanPos = p;
  }

  testing_support::TempDir dir;
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Input input;
  bool loaded_ = false;
};

TEST_F(Chain, TalkingToTheHenRunsTheWholeScene) {
  // Contact: the prompt and the bubble, nothing started yet.
  moveTo({0, -20});
  game().SetPlayerAngle(5);  // facing away
  tick();
  tick();
  EXPECT_TRUE(controls().selectButtonTextOn);
  EXPECT_TRUE(active("Hen/Bubble"));
  press();
  EXPECT_FALSE(message().isOpen) << "facing away, select does nothing";

  // Facing the hen, select starts the chain.
  game().SetPlayerAngle(1);
  tick(true);
  EXPECT_TRUE(message().isOpen);
  EXPECT_TRUE(active("Hen/Ask"));
  EXPECT_FALSE(active("Hen/Bubble"));
  EXPECT_TRUE(log().contains("AskEventstart"));
  tick();
  auto* window = world().findObjectOfType<Message::MessageWindowController>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(game().backLog[0], "question");  // both lines went into the back log, keys only
  EXPECT_EQ(game().backLog[1], "hello");
  EXPECT_EQ(game().backLogFaceID[0], 3);

  // Two pages, then the question.
  typeOut();
  press();
  typeOut();
  press();
  auto* choice = world().findObjectOfType<Message::ChoiceWindowController>();
  ASSERT_NE(choice, nullptr);
  tick(false, {-1, 0});  // answer 1 sits on the left
  EXPECT_EQ(choice->selectNum, 1);
  tick(true);
  for (int i = 0; i < 60 && message().returnValue == 0; ++i) tick();
  EXPECT_EQ(message().returnValue, 1);
  EXPECT_TRUE(active("Hen/Ask"));

  // The step reads the answer in the next frame and hands over to its first successor; the
  // message window then clears the mailbox and goes.
  tick();
  EXPECT_FALSE(active("Hen/Ask"));
  EXPECT_TRUE(active("Hen/Give"));
  EXPECT_FALSE(active("Hen/Unused"));
  EXPECT_EQ(message().returnValue, 0);
  EXPECT_TRUE(log().contains("AskisStart && message.returnValue > 0"));
  EXPECT_EQ(game().itemID[7], 2);
  tick();
  window = world().findObjectOfType<Message::MessageWindowController>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->messages[0], "You got 2 egg.");
  EXPECT_TRUE(controls().selectButtonTextOn);

  // The gift message is paged away; the save step saves above the hen; the end step closes.
  typeOut();
  press();
  for (int i = 0; i < 5 && message().isOpen; ++i) tick();
  EXPECT_FALSE(message().isOpen);
  EXPECT_FALSE(controls().selectButtonTextOn);
  EXPECT_FALSE(controls().attackButtonTextOn);
  EXPECT_EQ(message().returnValue, 0);
  EXPECT_EQ(store->getInt("I7", -1), 2);
  EXPECT_EQ(store->getFloat("PSPY", -1), 32);
  EXPECT_EQ(store->getInt("ST", -1), 1);
  for (const char* step : {"Hen/Ask", "Hen/Give", "Hen/Save", "Hen/Bye"}) EXPECT_FALSE(active(step)) << step;
  EXPECT_FALSE(log().contains(engine::LogLevel::Error, "引き継ぐイベントがnullです"));
}

// A chosen answer without a successor ends the talk: message mode goes off and neither window is
// left on screen.
TEST_F(Chain, AnAnswerWithoutASuccessorEndsTheTalkAndTakesTheQuestionAway) {
  struct Case {
    const char* eventCtrl;
    int answer;
    bool error;  // the missing successor is reported; a step with no successors at all just ends
  } cases[] = {{R"(["Hen/A"])", 2, true}, {R"(["Hen/A", null])", 2, true}, {"[]", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.eventCtrl) + " answer " + std::to_string(c.answer));
    log().clear();
    load(askScene(R"(["yes", "no"])", c.eventCtrl));
    ASSERT_TRUE(active("Hen/Ask"));
    typeOut();
    press();
    ASSERT_NE(world().findObjectOfType<Message::ChoiceWindowController>(), nullptr);
    pick(c.answer);
    ASSERT_EQ(message().returnValue, c.answer);
    tick();  // the step finds no successor
    EXPECT_FALSE(message().isOpen);
    EXPECT_EQ(message().returnValue, 0);
    EXPECT_EQ(world().findObjectOfType<Message::MessageWindowController>(), nullptr) << "the question stayed";
    EXPECT_EQ(world().findObjectOfType<Message::ChoiceWindowController>(), nullptr);
    EXPECT_FALSE(controls().selectButtonTextOn);
    for (const char* step : {"Hen/Ask", "Hen/A", "Hen/B"}) EXPECT_FALSE(active(step)) << step;
    EXPECT_EQ(log().contains(engine::LogLevel::Error, "引き継ぐイベントがnullです Ask"), c.error);
  }
}

// Answer k always leads to eventCtrl[k - 1]: trailing empty keys are no answers, and an empty key
// before a later answer keeps its place (and is reported, with the object, when the step wakes).
TEST_F(Chain, EmptyAnswerKeysKeepTheAnswersInLineWithTheirSuccessors) {
  struct Case {
    const char* keys;
    std::vector<std::string> shown;  // the answers' labels; none: the message asks nothing
    int answer;
    const char* successor;
    const char* error;  // the error when the step first starts, or null for none
  } cases[] = {
      {R"(["yes", "", "maybe"])", {"Yes", "", "Maybe"}, 3, "Hen/C",
       "Hen/Ask: Events.MessageEventController.choiceTextsKey[1] is empty, but answer 3 comes after it: answers keep "
       "their places, so answer 2 is offered with no text (give it a text key, or move the later answers up together "
       "with their eventCtrl entries)"},
      {R"(["", "no"])", {"", "No"}, 2, "Hen/B",
       "Hen/Ask: Events.MessageEventController.choiceTextsKey[0] is empty, but answer 2 comes after it: answers keep "
       "their places, so answer 1 is offered with no text (give it a text key, or move the later answers up together "
       "with their eventCtrl entries)"},
      {R"(["yes", "no", "", ""])", {"Yes", "No"}, 2, "Hen/B", nullptr},
      {R"(["", "", "", ""])", {}, 1, "Hen/A", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    log().clear();
    load(askScene(c.keys, R"(["Hen/A", "Hen/B", "Hen/C"])"));
    EXPECT_EQ(errorsSaying("is empty, but answer"), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_TRUE(log().contains(engine::LogLevel::Error, c.error));
    }
    typeOut();
    press();
    auto* choice = world().findObjectOfType<Message::ChoiceWindowController>();
    if (c.shown.empty()) {
      EXPECT_EQ(choice, nullptr);
      tick();
    } else {
      ASSERT_NE(choice, nullptr);
      for (std::size_t i = 0; i < Message::ChoiceWindowController::kAnswers; ++i) {
        EXPECT_EQ(choice->ChoiceButton[i]->gameObject()->activeSelf(), i < c.shown.size()) << "answer " << i + 1;
        if (i < c.shown.size()) {
          EXPECT_EQ(choice->ChoiceTexts[i]->text, c.shown[i]) << "answer " << i + 1;
        }
      }
      pick(c.answer);
      ASSERT_EQ(message().returnValue, c.answer);
      tick();
    }
    for (const char* successor : {"Hen/A", "Hen/B", "Hen/C"})
      EXPECT_EQ(active(successor), std::string(successor) == c.successor) << successor;
  }
}

}  // namespace

// A window that cannot open reports 1 as its step starts, in the very frame the message before
// it hands over: that report must reach the step, after an answer as after a plain message.
TEST_F(Chain, AWindowReportingAsItsStepStartsStillLeadsOn) {
  constexpr const char* kWindowScene = R"({"objects": [
  {"name": "Managers", "components": [
     {"type": "Message.MessageWindowManager", "fields": {
        "messageCtrl": "Templates/Windows/MessageWindow", "choiceCtrl": "Templates/Windows/ChoiceWindow"}}]},
  {"name": "Hen", "components": [{"type": "Events.AutoEventStarter", "fields": {"checkFlagNum": 50, "eventCtrl": "Hen/Ask"}}],
   "children": [
     {"name": "Ask", "active": false, "components": [
        {"type": "Events.MessageEventController", "fields": {
           "faceID": 3, "messagesKey": ["question"], "choiceTextsKey": ["yes", "no"], "eventCtrl": ["Hen/Pond", "Hen/Tell"]}}]},
     {"name": "Tell", "active": false, "components": [
        {"type": "Events.MessageEventController", "fields": {"faceID": 3, "messagesKey": ["hello"], "choiceTextsKey": [], "eventCtrl": ["Hen/Pond"]}}]},
     {"name": "Pond", "active": false, "components": [
        {"type": "Events.SpecialWindowEventController", "fields": {"SpecialWindowType": "Jewel", "eventCtrl": ["Hen/Done"]}}]},
     {"name": "Done", "active": false}]}]})";
  for (int answer : {1, 2}) {
    SCOPED_TRACE(answer);
    load(kWindowScene);
    typeOut();
    press();
    pick(answer);
    if (answer == 2) {
      for (int i = 0; i < 10 && !active("Hen/Tell"); ++i) tick();
      ASSERT_TRUE(active("Hen/Tell"));
      typeOut();
      press();
    }
    for (int i = 0; i < 30 && !active("Hen/Done"); ++i) tick();
    EXPECT_TRUE(active("Hen/Done"));
    EXPECT_FALSE(active("Hen/Pond"));
    EXPECT_EQ(message().returnValue, 0);
  }
}
