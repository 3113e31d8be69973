// The option dialog: volume steps and their ends, the focus and its auto-repeat, vibration, the
// credits and the language chooser pausing it, the web pages' addresses, the quit hold, and
// closing (options saved, the title given back when it came from there).

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "dialog/dialog_manager.hpp"
#include "dialog/game_title_controller.hpp"
#include "dialog/option_dialog.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input.hpp"
#include "engine/input/player_bindings.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "world_fixture.hpp"

namespace {

using Dialog::OptionDialogController;

// The manager gets templates for the title and the options but none for the credits or the web
// link, and the audio manager has no sound-effect template. Asking for one of these leaves a log
// line, and that is how the tests below see that the request was made.
constexpr const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [{"type": "Game.GameManager"}]},
  {"name": "InputManager", "components": [{"type": "InputMng.InputManager"}]},
  {"name": "AudioManager", "components": [{"type": "Audio.AudioManager"}]},
  {"name": "DialogManager", "components": [{"type": "Dialog.DialogManager", "fields": {
     "gameTitle": "Title", "optionDialog": "Option"}}]}
]})";

constexpr const char* kTitle = R"({"objects": [
  {"name": "Title", "active": false, "components": [{"type": "Dialog.GameTitleController"}]}]})";

// Every row a button; the two volume rows carry their minus and plus; the quit panel with its
// gauge and the language chooser start hidden.
constexpr const char* kOption = R"({"objects": [
  {"name": "Option", "active": false, "components": [
     {"type": "Dialog.OptionDialogController", "fields": {
        "buttons": ["Option/Music", "Option/Effects", "Option/Vibration", "Option/Credits", "Option/Language", "Option/Quit"],
        "bgmPlusButton": "Option/Music/Plus", "bgmMinusButton": "Option/Music/Minus",
        "sePlusButton": "Option/Effects/Plus", "seMinusButton": "Option/Effects/Minus",
        "vibrateButton": "Option/Vibration", "creditButton": "Option/Credits", "languageButton": "Option/Language",
        "quitButton": "Option/Quit", "closeButton": "Option/Close",
        "privacyButton": "Option/Privacy", "termsButton": "Option/Terms", "contactButton": "Option/Contact",
        "bgmText": "Option/Music/Text", "seText": "Option/Effects/Text", "vibrateText": "Option/Vibration/Text",
        "quitWindow": "Option/QuitWindow", "quitGauge": "Option/QuitWindow/Gauge", "quitText": "Option/QuitWindow/Text",
        "languageButtonRoot": "Option/Chooser", "siteUrl": "https://maker.example/"}}],
   "children": [
     {"name": "Music", "components": [{"type": "Engine.Button"}], "children": [
        {"name": "Text", "components": [{"type": "Engine.Text"}]},
        {"name": "Plus", "components": [{"type": "Engine.Button"}]}, {"name": "Minus", "components": [{"type": "Engine.Button"}]}]},
     {"name": "Effects", "components": [{"type": "Engine.Button"}], "children": [
        {"name": "Text", "components": [{"type": "Engine.Text"}]},
        {"name": "Plus", "components": [{"type": "Engine.Button"}]}, {"name": "Minus", "components": [{"type": "Engine.Button"}]}]},
     {"name": "Vibration", "components": [{"type": "Engine.Button"}], "children": [
        {"name": "Text", "components": [{"type": "Engine.Text"}]}]},
     {"name": "Credits", "components": [{"type": "Engine.Button"}]},
     {"name": "Language", "components": [{"type": "Engine.Button"}]},
     {"name": "Quit", "components": [{"type": "Engine.Button"}]},
     {"name": "Close", "components": [{"type": "Engine.Button"}]},
     {"name": "Privacy", "components": [{"type": "Engine.Button"}]},
     {"name": "Terms", "components": [{"type": "Engine.Button"}]},
     {"name": "Contact", "components": [{"type": "Engine.Button"}]},
     {"name": "QuitWindow", "active": false, "children": [
        {"name": "Text", "components": [{"type": "Engine.Text", "fields": {"text": "Hold {0} or the screen"}}]},
        {"name": "Gauge", "components": [{"type": "Engine.Image", "fields": {"type": "Filled", "fillAmount": 0}}]}]},
     {"name": "Chooser", "active": false, "components": [{"type": "MasterData.LanguageButton", "fields": {
        "languageButton": ["Option/Chooser/Jp", "Option/Chooser/En", "Option/Chooser/Es"]}}],
      "children": [
        {"name": "Jp", "components": [{"type": "Engine.Button"}]},
        {"name": "En", "components": [{"type": "Engine.Button"}]},
        {"name": "Es", "components": [{"type": "Engine.Button"}]}]}]}]})";

// The columns follow the language numbers: language 2 reads en and 3 reads es, so a volume line is
// "Music : 50%" in English and "Música : 50%" in Spanish. The key numbers do not follow the rows:
// button65 labels row 0, the music, and button64 row 1, the effects.
constexpr const char* kTexts =
    "key,jp,en,es\nbutton64,こうかおん,Effects,Efectos\nbutton65,おんがく,Music,Música\n"
    "button12,バイブレーション,Vibration,Vibración\n";

struct Keys {
  bool select = false, attack = false, option = false;
  engine::Vector2 move{};
};

// Runs the dialogs on files written to a temporary folder, with the input, store and device owned
// by the fixture and handed to the world as bare pointers. A test opens the options, feeds frames
// with tick() and press(), then reads the controller, the texts, the log and the recorded device
// calls.
class Option : public testing_support::WorldFixture {
 protected:
  // The files and the asset root must be there before loadScene() reads them, and the services
  // before the scene's components first run. The language is stored beforehand so that the game
  // comes up in English, which the expected texts rely on.
  Option() {
    dir.write("Scenes/Options.json", kScene);
    dir.write("Title.json", kTitle);
    dir.write("Option.json", kOption);
    dir.write("MasterData/Localization.csv", kTexts);
    world().assets().setRoot(dir.path());
    store = std::make_unique<engine::PreferenceStore>(dir.path() / "data");
    store->setInt("language", 2);
    device.vibrationSupported = true;
    world().setService<engine::PreferenceStore>(store.get());
    world().setService<engine::Input>(&input);
    world().setService<engine::Device>(&device);
    EXPECT_TRUE(world().loadScene("Options"));
    tick();  // the title is up
  }
  // The base is torn down first because the world was given a bare pointer to the store; freeing
  // the store earlier would leave that pointer dangling while the base still works with the world.
  void TearDown() override {
    WorldFixture::TearDown();
    store.reset();
  }

  // Runs one frame of 1/60 s. The keys are set anew from k, so a key held over several frames has
  // to be passed in each of them, and a plain tick() lets go of them all. The input must be in
  // place before step() lets the components read it.
  void tick(Keys k = {}) {
    input.beginFrame();
    input.setKey(engine::Key::Z, k.select);
    input.setKey(engine::Key::X, k.attack);
    input.setKey(engine::Key::Escape, k.option);
    input.setVirtualAxis("Move", k.move);
    input.endEvents();
    step();
  }
  void press(Keys k) {
    tick(k);
    tick();
  }
  // Opens the dialog as the field's option button does and lets it start.
  OptionDialogController& openFromField() {
    // Needs a title to be up, as title() is dereferenced at once; a test that opens the options
    // repeatedly has to bring a title back in between. The frame after CloseDialog() lets the
    // title's removal take effect before the options open.
    world().destroy(title()->gameObject());
    game().SetStart(true);
    dialog().CloseDialog();
    tick();
    // The false says that the options were not opened from the title, so closing them brings no
    // title back. The frame that follows gives the dialog its first run.
    dialog().optionDialogSet(false);
    tick();
    return *option();
  }

  Game::GameManager& game() { return *Game::GameManager::GetInstance(); }
  Dialog::DialogManager& dialog() { return *Dialog::DialogManager::GetInstance(); }
  Dialog::GameTitleController* title() { return world().findObjectOfType<Dialog::GameTitleController>(); }
  OptionDialogController* option() { return world().findObjectOfType<OptionDialogController>(); }
  // Dialogs open under their manager.
  engine::GameObject* object(const std::string& path) {
    engine::GameObject* o = dialog().gameObject()->find(path);
    if (!o) ADD_FAILURE() << path << " is not there";
    return o;
  }
  engine::Button* button(const std::string& path) { return object(path)->getComponent<engine::Button>(); }
  std::string text(const std::string& path) { return object(path)->getComponent<engine::Text>()->text; }
  // Log lines holding `part` (at `level`, if given).
  std::size_t mentions(std::string_view part, std::optional<engine::LogLevel> level = {}) {
    std::size_t n = 0;
    for (const engine::LogEntry& e : log().entries())
      n += e.text.find(part) != std::string::npos && (!level || e.level == *level);
    return n;
  }
  // Each sound effect logs once: the manager has no template to play it from.
  std::size_t sounds() { return mentions("AudioManager has no sound-effect template"); }

  testing_support::TempDir dir;
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Input input;
  engine::RecordingDevice device;
};

TEST_F(Option, VolumeStepsStopAtTheEnds) {
  struct Case {
    const char* button;
    bool effects;
    float start;
    int presses;
    float expected;
    const char* line;
  } cases[] = {
      {"Option/Music/Plus", false, 0.5f, 5, 1.0f, "Music : 100%"},
      {"Option/Music/Plus", false, 0.5f, 6, 1.0f, "Music : 100%"},
      {"Option/Effects/Minus", true, 0.3f, 3, 0.0f, "Effects : 0%"},
      {"Option/Effects/Minus", true, 0.3f, 4, 0.0f, "Effects : 0%"},
      {"Option/Effects/Plus", true, 0.0f, 7, 0.7f, "Effects : 70%"},
  };
  OptionDialogController& o = openFromField();
  for (const Case& c : cases) {
    game().VolumeSet(c.effects, c.start);
    for (int i = 0; i < c.presses; ++i) button(c.button)->click();
    const float v = c.effects ? game().seVolume : game().bgmVolume;
    // The comparison is exact, so the steps must land on whole tenths. Taking 0.1f from 0.3f three
    // times in plain float arithmetic leaves about 1.5e-8 instead of 0, and the third case would
    // fail.
    EXPECT_EQ(v, c.expected) << c.button << " x" << c.presses;
    EXPECT_EQ(text(c.effects ? "Option/Effects/Text" : "Option/Music/Text"), c.line);
    EXPECT_EQ(o.buttonID, c.effects ? 1 : 0) << "a click focuses its row";
  }
  // The keys step the focused row the same way.
  game().VolumeSet(false, 0.9f);
  // The last case left the focus on the effects row. From 0.9 the first press right reaches 1.0,
  // the second stays there, and one press left gives 0.9 again.
  o.buttonID = 0;
  press({.move = {1, 0}});
  press({.move = {1, 0}});
  EXPECT_EQ(game().bgmVolume, 1.0f);
  press({.move = {-1, 0}});
  EXPECT_FLOAT_EQ(game().bgmVolume, 0.9f);
}

TEST_F(Option, HoldingDownRepeatsAfterAPauseAndStopsAtTheLastReachableRow) {
  OptionDialogController& o = openFromField();
  // buttonMax is the index of the last row the focus can reach, not a count: the rows run from 0
  // to 5, and with quit hidden the last one is 4, the language.
  EXPECT_EQ(o.buttonMax, 4) << "six rows: quit is not reachable";
  EXPECT_FALSE(object("Option/Quit")->activeSelf());
  std::vector<int> moves;  // frames after the first, in which the focus moved
  const std::size_t before = sounds();
  int row = o.buttonID;
  // The 91 frames cover 1.5 s. The focus steps at once, again after 24 frames and then every 12,
  // which takes it from 0 to 4 by frame 48. Further steps would fall on frames 60, 72 and 84, so
  // the loop is long enough to show that it stops.
  for (int f = 0; f <= 90; ++f) {
    tick({.move = {0, -1}});
    if (o.buttonID != row) moves.push_back(f);
    row = o.buttonID;
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 24, 36, 48})) << "at 0, 0.4, 0.6 and 0.8 s";
  EXPECT_EQ(o.buttonID, 4);
  EXPECT_EQ(sounds() - before, 4u) << "no sound while held at the end";
  tick();
  tick({.move = {0, 1}});
  EXPECT_EQ(o.buttonID, 3) << "letting go resets the repeat: the next press steps at once";
}

TEST_F(Option, VibratingOnceWhenTurnedOnAndNotWhenTurnedOff) {
  OptionDialogController& o = openFromField();
  ASSERT_TRUE(game().vibrationOn);
  o.buttonID = 2;
  press({.select = true});
  EXPECT_FALSE(game().vibrationOn);
  EXPECT_EQ(text("Option/Vibration/Text"), "Vibration : OFF");
  EXPECT_EQ(device.count("vibrate"), 0);
  button("Option/Vibration")->click();
  EXPECT_TRUE(game().vibrationOn);
  EXPECT_EQ(text("Option/Vibration/Text"), "Vibration : ON");
  EXPECT_EQ(device.count("vibrate"), 1);
}

TEST_F(Option, ClosingSavesTheOptionsAndEndsTheDialog) {
  const struct {
    const char* how;
    Keys keys;
  } closes[] = {{"attack", {.attack = true}}, {"option", {.option = true}}, {"button", {}}};
  for (const auto& c : closes) {
    openFromField();
    // Each pass changes both options, so a save that did not happen would show: the music goes
    // from 0.5 to 0.4, 0.3 and 0.2, and the vibration off, on, off. The values carry over because
    // the game manager outlives the dialog.
    button("Option/Music/Minus")->click();
    button("Option/Vibration")->click();
    if (std::string(c.how) == "button") button("Option/Close")->click();
    tick(c.keys);
    tick();
    EXPECT_EQ(option(), nullptr) << c.how;
    EXPECT_FALSE(dialog().isOpen) << c.how;
    EXPECT_FALSE(dialog().openOption) << c.how;
    // The fallback of -1 is a value neither option can have, so a key that was never written fails
    // the check.
    EXPECT_FLOAT_EQ(store->getFloat("bgv", -1), game().bgmVolume) << c.how;
    EXPECT_EQ(store->getInt("V", -1), game().vibrationOn ? 1 : 0) << c.how;
    dialog().gameTitleSet(false);
    tick();
  }
  EXPECT_FLOAT_EQ(store->getFloat("bgv", -1), 0.2f) << "three closes, three steps down from 0.5";
  EXPECT_EQ(title()->gameObject()->parent(), dialog().gameObject());
}

TEST_F(Option, FromTheTitleAFreshTitleComesBackOnClose) {
  engine::GameObject* first = title()->gameObject();
  // Focus 2 is the options button. Both values also mark the old title: had it been kept, it would
  // come back with focus 2 and a timer of 4 or more, not with 0 and less than 0.1 s.
  title()->buttonID = 2;
  title()->prologueTimer = 4;
  press({.select = true});  // "options" on the title
  ASSERT_NE(option(), nullptr);
  EXPECT_TRUE(option()->titleCheck);
  EXPECT_EQ(title(), nullptr) << "the title goes while the options are up";
  EXPECT_TRUE(dialog().isOpen);

  // A key and the back button in one frame close it once: one title comes back, not two.
  button("Option/Close")->click();
  tick({.attack = true});
  tick();
  EXPECT_EQ(option(), nullptr);
  std::size_t titles = 0;
  // findObjectOfType() hands back a single object and would not show a second title, so the
  // manager's children are counted.
  for (std::size_t i = 0; i < dialog().gameObject()->childCount(); ++i)
    titles += dialog().gameObject()->child(i)->getComponent<Dialog::GameTitleController>() != nullptr;
  EXPECT_EQ(titles, 1u);
  ASSERT_NE(title(), nullptr);
  EXPECT_NE(title()->gameObject(), first);
  EXPECT_EQ(title()->buttonID, 0);
  EXPECT_LT(title()->prologueTimer, 0.1f);
  EXPECT_TRUE(dialog().isOpen) << "the title is a dialog too";
  EXPECT_FALSE(dialog().openOption);
  EXPECT_FALSE(game().isStart);
}

// The quit line names the select key bound now, or the pad's button when a pad is in use.
TEST_F(Option, TheQuitLineNamesTheSelectKeyOrButtonBoundNow) {
  engine::PlayerBindings player(input, {});
  player.load(engine::InputBindings::defaults());
  OptionDialogController& o = openFromField();
  // Opening the panel fills in {0} in the text itself, so the template line is put back before
  // each opening; a line already filled in would have no place for the next name. OnClickQuitNo()
  // leaves the panel closed for the next call.
  const auto quitLine = [&] {
    o.quitText->setText("Hold {0} or the screen");
    o.OnClickQuit();
    std::string shown = text("Option/QuitWindow/Text");
    o.OnClickQuitNo();
    return shown;
  };
  EXPECT_EQ(quitLine(), "Hold Z or the screen");
  ASSERT_TRUE(player.bind(4, engine::BindDevice::Keyboard, {engine::Control::Kind::Key, static_cast<int>(engine::Key::Space)}));
  EXPECT_EQ(quitLine(), "Hold Space or the screen");
  input.beginFrame();
  input.setPadConnected(0, true);
  input.setPadFamily(0, engine::PadFamily::PlayStation);
  input.endEvents();
  game().platformId = 2;
  tick();
  EXPECT_EQ(quitLine(), "Hold Cross or the screen");
}

TEST_F(Option, QuitNeedsTheConfirmationHeldForThreeSeconds) {
  OptionDialogController& o = openFromField();
  button("Option/Music/Plus")->click();  // a change not yet saved
  o.OnClickQuit();
  EXPECT_TRUE(object("Option/QuitWindow")->activeSelf());
  auto* gauge = object("Option/QuitWindow/Gauge")->getComponent<engine::Image>();

  // 120 frames are 2 of the 3 s, so the gauge stands at 2/3. Letting go for 60 frames takes the
  // counter back at the rate it rose, from 2 s to 1.
  for (int f = 0; f < 120; ++f) tick({.select = true});
  EXPECT_NEAR(gauge->fillAmount, 2.0f / 3, 0.01f);
  for (int f = 0; f < 60; ++f) tick();  // letting go drains it
  EXPECT_NEAR(o.quitCounter, 1.0f, 0.02f);
  // Opening the panel put the focus on 5, the quit row, though the keys cannot reach that row from
  // the others. A full second of holding a direction would show a move if the rows still listened.
  for (int f = 0; f < 60; ++f) tick({.move = {0, -1}});
  EXPECT_EQ(o.buttonID, 5) << "the panel holds the input: no row moves";
  EXPECT_FALSE(device.quitRequested());

  press({.attack = true});  // attack steps back out, it does not close the dialog
  EXPECT_FALSE(o.quitCheck);
  EXPECT_FALSE(object("Option/QuitWindow")->activeSelf());
  ASSERT_EQ(option(), &o);

  o.OnClickQuit();
  // 185 frames are a little over the 180 that make 3 s. The quit falls within the loop, and the
  // remaining frames, with the key still down, must not ask for it again.
  for (int f = 0; f < 185; ++f) tick({.select = true});
  EXPECT_EQ(device.count("quit"), 1) << "once, however long it is held";
  EXPECT_FLOAT_EQ(store->getFloat("bgv", -1), 0.6f) << "the options are saved before the game ends";
}

TEST_F(Option, CreditsAndTheLanguageChooserHoldTheInput) {
  OptionDialogController& o = openFromField();
  o.buttonID = 3;
  press({.select = true});
  EXPECT_GT(mentions("DialogManager.creditDialog"), 0u) << "the credits row asks the manager for the credits";

  // There is no credits template, so the flag is set by hand. While it is up, select, down and
  // attack must all pass the dialog by: the focus stays on 3 and the dialog stays open.
  dialog().openCredit = true;  // the credits are showing
  press({.select = true});
  press({.move = {0, -1}});
  press({.attack = true});
  EXPECT_EQ(o.buttonID, 3);
  ASSERT_EQ(option(), &o);
  // The press that ends the credits is theirs; the next one is the dialog's.
  dialog().CloseCredit();
  tick({.attack = true});
  ASSERT_EQ(option(), &o);
  tick();

  // The chooser: Spanish chosen with select, the lines follow in the next frame, and the same
  // press does not open the chooser again.
  o.buttonID = 4;
  press({.select = true});
  auto* chooser = object("Option/Chooser");
  ASSERT_TRUE(chooser->activeSelf());
  EXPECT_EQ(game().language, 0);
  // The chooser listens to the Navigate axis, which tick() does not set, so this frame is built by
  // hand.
  input.beginFrame();
  input.setVirtualAxis("Navigate", {1, 0});
  input.endEvents();
  step();  // English to Spanish
  tick({.select = true});
  EXPECT_FALSE(chooser->activeSelf());
  EXPECT_EQ(game().language, 3);
  tick({.select = true});
  EXPECT_EQ(text("Option/Music/Text"), "Música : 50%");
  EXPECT_EQ(text("Option/Vibration/Text"), "Vibración : ON");
  tick();
  EXPECT_FALSE(chooser->activeSelf()) << "the choosing press is not a second select";
  EXPECT_EQ(store->getInt("language", -1), 3);
}

TEST_F(Option, AtAFirstStartWithNoLanguageChosenItStillWorksAndCloses) {
  game().language = 0;  // no splash screen has asked yet
  OptionDialogController& o = openFromField();
  press({.move = {1, 0}});
  EXPECT_FLOAT_EQ(game().bgmVolume, 0.6f);
  EXPECT_EQ(o.buttonID, 0);
  press({.attack = true});
  EXPECT_EQ(option(), nullptr);
  EXPECT_FALSE(dialog().isOpen);
}

TEST_F(Option, WebPagesOnlyOpenWebAddresses) {
  OptionDialogController& o = openFromField();
  // The join leaves one slash between site and path whether both bring one, just one does, or the
  // site has several. An empty path still ends in that slash.
  const struct {
    std::string site, path, url;
  } joins[] = {
      {"https://maker.example/", "/privacy-policy/", "https://maker.example/privacy-policy/"},
      {"https://maker.example", "contact/", "https://maker.example/contact/"},
      {"https://maker.example//", "", "https://maker.example/"},
  };
  for (const auto& j : joins) {
    o.siteUrl = j.site;
    EXPECT_EQ(o.pageUrl(j.path), j.url);
  }

  o.siteUrl = "https://maker.example";
  button("Option/Terms")->click();
  EXPECT_GT(mentions("DialogManager.webJumpDialog"), 0u) << "a web address goes to the web-link dialog";

  // Two other schemes and an https address with a space: each is refused with one warning naming
  // the path field. The log is cleared first because the terms click above already wrote a
  // webJumpDialog line.
  for (const char* bad : {"file:///etc", "javascript:alert(1)//", "https://maker.example/a b"}) {
    log().clear();
    o.siteUrl = bad;
    button("Option/Privacy")->click();
    EXPECT_EQ(mentions("Option: OptionDialogController.privacyPath gives", engine::LogLevel::Warning), 1u)
        << bad;
    EXPECT_EQ(mentions("webJumpDialog"), 0u) << bad << ": nothing is asked of the manager";
  }
  EXPECT_TRUE(device.calls().empty());
}

TEST_F(Option, TheManagerRefusesATemplateWithoutTheDialog) {
  dir.write("Plain.json", R"({"objects": [{"name": "Plain", "active": false}]})");
  dialog().optionDialog = world().assets().load<engine::Template>("Plain");
  title()->OnClickOption();
  tick();
  EXPECT_EQ(mentions("DialogManager.optionDialog has no Dialog.OptionDialogController", engine::LogLevel::Error), 1u);
  EXPECT_FALSE(dialog().openOption);
  EXPECT_NE(title(), nullptr) << "the title stays when the options cannot open";
  // The one child is the title: nothing of the refused template may stay behind under the manager.
  EXPECT_EQ(dialog().gameObject()->childCount(), 1u);
}

}  // namespace
