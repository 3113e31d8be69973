// The credits, the completion dialog and the two small dialogs on their shipped templates, opened
// through the dialog manager and stepped at 1/60 s: skipping and hurrying the credits, the
// statistics typed at an ending, when the completion follows and when it may close, and the
// links a web dialog will and will not open.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/audio_manager.hpp"
#include "dialog/complete_dialog.hpp"
#include "dialog/credit_dialog.hpp"
#include "dialog/dialog_manager.hpp"
#include "dialog/small_dialogs.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/viewport.hpp"
#include "engine/render/ui/canvas.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/overlays.hpp"
#include "world_fixture.hpp"

namespace {

using Dialog::CompleteDialogController;
using Dialog::CreditDialogController;

// The fixture hands the dialog manager its templates, tick and hold feed it keys and frames, and
// live finds the dialog that came up. Waits in the tests are counts of frames, not real time, so a
// check placed 0.1 s before or after an event has about six frames of room.
class Credits : public testing_support::WorldFixture {
 protected:
  // Both services are registered before the first tick, so the frames find the test's own input
  // and recording device. The templates are set on the manager directly because no scene is loaded
  // here that would fill these fields.
  Credits() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input);
    world().setService<engine::Device>(&device);
    game = Game::GameManager::GetInstance();
    dialog = Dialog::DialogManager::GetInstance();
    dialog->creditDialog = world().loadTemplate("Templates/Dialogs/CreditDialog");
    dialog->completeDialog = world().loadTemplate("Templates/Dialogs/CompleteDialog");
    dialog->commonDialog = world().loadTemplate("Templates/Dialogs/CommonDialog");
    dialog->webJumpDialog = world().loadTemplate("Templates/Dialogs/WebJumpDialog");
    dialog->fadeOut = world().loadTemplate("Templates/Windows/FadeOutWindow");
    dialog->isOpen = false;
    tick();  // a first frame, so the time step is 1/60 from here on
  }

  // One frame of input and then one of the world. The key states go between beginFrame and
  // endEvents, and each tick sets both keys and the stick anew, so whatever a call leaves out
  // counts as let go.
  void tick(bool select = false, bool attack = false, engine::Vector2 move = {}) {
    input.beginFrame();
    input.setKey(engine::Key::Z, select);
    input.setKey(engine::Key::X, attack);
    input.setVirtualAxis("Move", move);
    input.endEvents();
    step();
  }
  // Seconds become whole frames, the half added so that a float product just under a whole number
  // is not cut: 0.9 s is 54 ticks, 1.6 s is 96. Select is down in all of them, which makes one
  // long press and not many.
  void hold(float seconds, bool select = false) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) tick(select);
  }

  // An object marked for destruction can still be found until the world has stepped, so those are
  // passed over. Null therefore means that none is up or that the last one is already going.
  template <class T>
  T* live() {
    for (T* c : world().findObjectsOfType<T>())
      if (!c->gameObject()->destroyRequested()) return c;
    return nullptr;
  }

  // An ending's credits hurried to the top, their statistics typed out and closed with select.
  void playEndingCredits() {
    dialog->creditDialogSet(true, false);
    // The rise takes about 15 s, or 1.5 s with select held, so 1.6 s is just past its end.
    hold(1.6f, true);  // the rise, ten times faster
    // Without this frame the select at the end would be a continued hold and not a new press.
    tick();            // select let go
    // At 0.1 s a character, ten seconds is enough for about a hundred, more than the statistics
    // need.
    hold(10);          // every statistic typed
    ASSERT_NE(live<CreditDialogController>(), nullptr);
    tick(true);
  }
  // Starts at 1 because flag 0 is not a story event: setFlags(95) sets flags 1 to 95, half of the
  // 190 that count. It only sets flags, so a test that wants fewer must clear the array first.
  void setFlags(int n) {
    for (int i = 1; i <= n; ++i) game->flagID[static_cast<std::size_t>(i)] = true;
  }

  // The world is given the addresses of these two, so they are members that last through the test
  // body and not locals of the constructor.
  engine::Input input;
  engine::RecordingDevice device;
  Game::GameManager* game = nullptr;
  Dialog::DialogManager* dialog = nullptr;
};

TEST_F(Credits, FromTheOptionsAttackSkipsThemAndTheOptionDialogStaysOpen) {
  dialog->isOpen = true;  // the option dialog that opened them
  dialog->creditDialogSet(false, false);
  EXPECT_TRUE(dialog->openCredit);
  hold(2);
  ASSERT_NE(live<CreditDialogController>(), nullptr);
  // Attack ends the credits in this one frame as far as the flags go, while the object stays for
  // another second. The two holds below bracket that second: 54 frames, then 12 more.
  tick(false, true);
  EXPECT_FALSE(dialog->openCredit);
  EXPECT_TRUE(dialog->isOpen) << "the option dialog underneath is still open";
  EXPECT_NE(live<Message::FadeOutWindowController>(), nullptr) << "the curtain covers their going";
  hold(0.9f);
  EXPECT_NE(live<CreditDialogController>(), nullptr) << "they go a second after closing";
  hold(0.2f);
  EXPECT_EQ(live<CreditDialogController>(), nullptr);
  EXPECT_EQ(live<CompleteDialogController>(), nullptr);
}

TEST_F(Credits, TheyRiseOnceAndHoldingSelectRisesTenTimesFaster) {
  dialog->isOpen = true;
  // The two cases bracket the same event, the end of the rise: 15 s at plain speed and 1.5 s with
  // select held.
  struct Case {
    bool select;
    float still, gone;  // seconds: still rising, already closed
  } cases[] = {{false, 14.8f, 15.2f}, {true, 1.45f, 1.6f}};
  for (const Case& c : cases) {
    dialog->creditDialogSet(false, false);
    hold(c.still, c.select);
    EXPECT_TRUE(dialog->openCredit) << "select " << c.select;
    hold(c.gone - c.still, c.select);
    EXPECT_FALSE(dialog->openCredit) << "select " << c.select;
    // Longer than the second the closed credits stay, so the next case starts with none up. It
    // also lets select go.
    hold(1.1f);
  }
  EXPECT_TRUE(dialog->isOpen);
}

// The expected text follows from the values set here. Animal 100 is counted apart, so three
// animals read 2+1; 3725.5 s is 62 minutes and 5.5 s, with no hours split off; 95 of 190 events is
// 50%.
TEST_F(Credits, AnEndingTypesTheStatisticsAndClosesOnAPressOnceAllAreShown) {
  game->animalID[0] = 5;
  game->animalID[1] = 12;
  game->animalID[2] = 100;
  game->playTime = 3725.5f;
  setFlags(95);
  game->saveNumber = 3;
  game->gameOverNumber = 2;
  dialog->creditDialogSet(true, true);
  auto* credits = live<CreditDialogController>();
  ASSERT_NE(credits, nullptr);
  const std::string expected = "Animal : 2+1\nTime : 62:05.50\nEvent : 50.00%\nSaves : 3\nGame Over : 2";
  EXPECT_EQ(credits->message, expected);
  EXPECT_FALSE(credits->closeButton->gameObject()->activeSelf()) << "no close button at an ending";

  // 1.4 s with select held covers 14 of the 15 seconds of the rise, so the text must still be
  // empty.
  hold(1.4f, true);
  EXPECT_EQ(credits->resultText->text, "") << "nothing is typed while they rise";
  EXPECT_GT(credits->endingImage->color.a, 0.9f) << "the picture fades in while they rise";
  // Runs frame by frame to the one where the first letter appears, so the next second can be
  // measured from there. The rest of the rise takes about a second at plain speed; the limit of
  // 120 ticks ends the loop if nothing is ever typed.
  for (int i = 0; i < 120 && credits->resultText->text.empty(); ++i) tick();
  EXPECT_EQ(credits->resultText->text, "A");
  hold(1);
  // The first letter plus ten more in one second make 11 characters, "Animal : 2+".
  EXPECT_EQ(credits->resultText->text, expected.substr(0, 11)) << "one character every 0.1 s";
  EXPECT_GT(credits->trueEndingImage->color.a, 0.9f);
  tick(true);
  EXPECT_TRUE(dialog->isOpen) << "a press before the end does not close them";
  // The text has 67 characters and 11 were out before, so the other 56 need 5.6 s. These frames
  // also let select go.
  hold(7);
  EXPECT_EQ(credits->resultText->text, expected);
  tick(false, true);
  EXPECT_FALSE(dialog->isOpen);
  EXPECT_FALSE(dialog->openCredit);
}

TEST_F(Credits, TheTrueEndingGetsItsOwnMusic) {
  auto* audio = Audio::AudioManager::GetInstance();
  auto* bgm = world().createObject("Bgm")->addComponent<engine::AudioSource>();
  bgm->playOnAwake = false;
  audio->bgmSource = bgm;
  audio->endingBgm = world().assets().load<engine::AudioClip>("Sounds/Music/Ending");
  audio->trueEndingBgm = world().assets().load<engine::AudioClip>("Sounds/Music/TrueEnding");
  // The animals are the same in both cases, so only the second argument of creditDialogSet can
  // make the difference in the music.
  for (int id = 1; id <= 99; ++id) game->animalID[static_cast<std::size_t>(id)] = id;
  struct Case {
    bool trueEnding;
    engine::AudioClip* music;
  } cases[] = {{false, audio->endingBgm.get()}, {true, audio->trueEndingBgm.get()}};
  for (const Case& c : cases) {
    dialog->creditDialogSet(true, c.trueEnding);
    EXPECT_EQ(bgm->clip.get(), c.music) << "true ending " << c.trueEnding;
    // Destroyed instead of closed, to save the wait; the step then removes it, so that live finds
    // the new credits in the next case.
    world().destroy(live<CreditDialogController>()->gameObject());
    step();
  }
}

TEST_F(Credits, TheEventShareCountsTheStorysFlagsOnlyAndThePlayTimeIsCut) {
  // All 200 flags are set. Were the ones outside 1 to 190 counted, the share would be 200 / 190,
  // about 105%.
  game->flagID.fill(true);  // flag 0 and flags 191 … 199 are no events
  game->playTime = 59.999f;
  EXPECT_NE(CreditDialogController::ResultMessage().find("Event : 100.00%\n"), std::string::npos)
      << CreditDialogController::ResultMessage();
  EXPECT_NE(CreditDialogController::ResultMessage().find("Time : 0:59.99\n"), std::string::npos)
      << "cut, not rounded to 60.00";
}

TEST_F(Credits, TheCompletionFollowsASecondAfterAPerfectEndingOnly) {
  // One flag short, then everything, then all flags without animal 100: the completion needs both
  // conditions, and each case that fails lacks just one of them.
  struct Case {
    int flags;
    bool special;
    bool completes;
  } cases[] = {{189, true, false}, {190, true, true}, {190, false, false}};
  for (const Case& c : cases) {
    // Both arrays are cleared for each case, since setFlags and the line below only add to them.
    game->flagID = {};
    game->animalID = {};
    setFlags(c.flags);
    if (c.special) game->animalID[0] = 100;
    playEndingCredits();
    // Measured from the press that closed the credits: nothing after 0.9 s, the completion by 1.1
    // s.
    hold(0.9f);
    EXPECT_EQ(live<CompleteDialogController>(), nullptr) << c.flags;
    hold(0.2f);
    EXPECT_EQ(live<CompleteDialogController>() != nullptr, c.completes) << c.flags << " flags, 100: " << c.special;
    EXPECT_EQ(dialog->isOpen, c.completes);
    if (auto* done = live<CompleteDialogController>()) world().destroy(done->gameObject());
    step();
  }
}

TEST_F(Credits, TheCompletionThanksDancesAndClosesOnAReleaseAfterTwentySeconds) {
  dialog->completeDialogSet();
  auto* complete = live<CompleteDialogController>();
  ASSERT_NE(complete, nullptr);
  EXPECT_TRUE(dialog->isOpen);
  engine::Animator* speaker = complete->grooveAnimator[0].get();
  // The marks are seconds since opening: speaking at 1.5, idle at 2.5, and every dancer in the
  // groove by 12.5.
  hold(1.5f);
  EXPECT_EQ(speaker->currentState(), "Talk");
  hold(1);
  EXPECT_EQ(speaker->currentState(), "Idle");
  hold(10);  // 8.5 s of waits and two frames for each of the 81 voices
  for (const auto& dancer : complete->grooveAnimator) EXPECT_EQ(dancer->currentState(), "GrooveMove");

  // 12.5 s have gone by, so this holds select up to 19 s. Letting go there must do nothing; the
  // same release at 21 s closes the dialog.
  hold(19 - 12.5f, true);
  tick();  // select let go at 19 s
  EXPECT_NE(live<CompleteDialogController>(), nullptr);
  EXPECT_TRUE(dialog->isOpen);
  hold(2, true);
  tick();  // and at 21 s
  EXPECT_EQ(live<CompleteDialogController>(), nullptr);
  EXPECT_FALSE(dialog->isOpen);
}

// With the renderer, which runs the UI: focus, and select clicking the focused button.
class DrawnCredits : public Credits {
 protected:
  DrawnCredits() {
    // The last argument 0 keeps a value already in the environment, so a run can still choose
    // another video driver. Both must be set before the backend is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    std::string why;
    auto backend = engine::createOffscreenBackend(engine::kCanvasWidth, engine::kCanvasHeight, &why);
    EXPECT_TRUE(backend) << why;
    render_ = std::make_unique<engine::RenderSystem>(world(), std::move(backend));
    engine::GameObject* cam = world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<engine::Camera>();
    // The manager's object gets the canvas, so that the dialogs opened under it belong to the
    // drawn UI.
    dialog->gameObject()->addComponent<engine::Canvas>();
  }
  // The renderer goes first: it leaves the world's component watchers as it goes.
  void TearDown() override {
    render_.reset();
    Credits::TearDown();
  }

  std::unique_ptr<engine::RenderSystem> render_;
};

TEST_F(DrawnCredits, TheCommonDialogShowsItsTextAndSelectClosesIt) {
  dialog->commonDialogSet("dialog3");
  auto* common = live<Dialog::CommonDialogController>();
  ASSERT_NE(common, nullptr);
  EXPECT_TRUE(dialog->isOpen);
  EXPECT_EQ(common->messageText->text, MasterData::GetText("dialog3"));
  EXPECT_FALSE(common->messageText->text.empty());
  // One frame with the keys up lets the UI set the focus; the select in the next tick is then a
  // fresh press on that button.
  tick();
  EXPECT_TRUE(common->closeButton->isSelected()) << "the close button has the focus";
  tick(true);  // select clicks it
  EXPECT_FALSE(dialog->isOpen);
  step();
  EXPECT_EQ(live<Dialog::CommonDialogController>(), nullptr);
}

TEST_F(Credits, TheLinkOpensOnlyWebPagesThenQuitsAndOtherAddressesOnlyClose) {
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {{"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"", false},
               {"https://pawparade.example/news", true}};
  // The option dialog's open state must survive both outcomes. A refused address closes only the
  // link dialog, while an opened page leaves that dialog up and asks the device to quit.
  for (const Case& c : cases) {
    device.clear();
    dialog->isOpen = true;  // the option dialog that opened it
    dialog->webJumpDialogSet("dialog3", c.url);
    auto* web = live<Dialog::WebJumpDialogController>();
    ASSERT_NE(web, nullptr) << c.url;
    EXPECT_EQ(web->Url, c.url);
    tick();
    // Invoked directly because this fixture has no renderer to turn a pointer into a click.
    web->jumpButton->onClick.invoke();  // a click on the link
    EXPECT_EQ(device.count("openUrl"), c.opens ? 1 : 0) << c.url;
    EXPECT_EQ(device.quitRequested(), c.opens) << c.url;
    EXPECT_TRUE(dialog->isOpen) << "the option dialog is still open: " << c.url;
    step();
    EXPECT_EQ(live<Dialog::WebJumpDialogController>() == nullptr, !c.opens) << c.url;
    if (auto* left = live<Dialog::WebJumpDialogController>()) world().destroy(left->gameObject());
    step();
  }
}

TEST_F(Credits, WithKeysSelectClosesTheLinkDialogAndOnlyLeftThenSelectOpensThePage) {
  dialog->isOpen = true;
  dialog->webJumpDialogSet("dialog3", "https://pawparade.example/");
  tick();
  tick(true);
  EXPECT_EQ(device.count("openUrl"), 0) << "the focus starts on close";
  step();
  EXPECT_EQ(live<Dialog::WebJumpDialogController>(), nullptr);

  dialog->webJumpDialogSet("dialog3", "https://pawparade.example/");
  // Lets go of the select that closed the first dialog, so the one below counts as a new press.
  tick();
  // One frame to the left moves the focus from close to the link, and the next tick brings the
  // stick back to the middle before select is pressed.
  tick(false, false, {-1, 0});
  tick();
  tick(true);
  EXPECT_EQ(device.count("openUrl"), 1);
  EXPECT_TRUE(device.quitRequested());
}

TEST_F(Credits, ATemplateWithoutItsControllerIsAnErrorAndOpensNothing) {
  // This template loads but carries neither controller, so both openings fail at the check for the
  // component and not for want of a template.
  dialog->creditDialog = world().loadTemplate("Templates/Windows/FadeOutWindow");
  dialog->commonDialog = dialog->creditDialog;
  log().clear();
  dialog->creditDialogSet(false, false);
  dialog->commonDialogSet("dialog3");
  // Counts only entries at error level, so the test also fails if the same error is logged twice.
  auto errors = [&](std::string_view part) {
    std::size_t n = 0;
    for (const auto& e : log().entries())
      n += e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  };
  EXPECT_EQ(errors("DialogManager.creditDialog has no Dialog.CreditDialogController"), 1U);
  EXPECT_EQ(errors("DialogManager.commonDialog has no Dialog.CommonDialogController"), 1U);
  EXPECT_FALSE(dialog->openCredit);
  EXPECT_FALSE(dialog->isOpen);
  step();
  // The rejected copies must not stay behind under the manager.
  EXPECT_EQ(dialog->gameObject()->childCount(), 0U);
}

}  // namespace
