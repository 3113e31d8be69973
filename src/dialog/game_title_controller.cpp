/*
 * Runs the title menu from update() until a choice is made, then lets a routine prepare the world
 * and start play. Clicks and the select button end in the same OnClick methods. Continue and start
 * set buttonPush, which stops update() and blocks further choices while their routine waits. Both
 * routines call leaveTitle(), load or reset a frame later, wait a second and finish in
 * startPlay(), which destroys this object.
 */
#include "dialog/game_title_controller.hpp"

#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/map_manager.hpp"

namespace Dialog {
namespace {

constexpr float kPrologueDelay = 5;
constexpr float kStickThreshold = 0.1f;

void playSe(const char* name) {
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->SePlay(name, 1, 0);
}

}  // namespace

void GameTitleController::start() {
  if (continueButton) continueButton->onClick.addListener([this] { OnClickContinue(); });
  if (startButton) startButton->onClick.addListener([this] { OnClickStart(); });
  if (optionButton) optionButton->onClick.addListener([this] { OnClickOption(); });
}

void GameTitleController::moveTo(int id) {
  playSe("Choice");
  buttonID = id;
  if (selectionFlame) selectionFlame->SetPosition(buttonID);
}

void GameTitleController::update() {
  auto* game = Game::GameManager::GetInstance();
  auto* dialog = DialogManager::GetInstance();
  if (game->isStart || dialog->openOption || buttonPush) return;
  auto* input = InputMng::InputManager::GetInstance();
  const engine::Vector2 pad = input->ControllPad();
  const bool chosen = input->onSelectButtonDown();

  // Values outside 0 to 2 still land on a button: below 0 counts as continue, above 2 as options.
  if (buttonID <= 0) {
    if (continueButton) continueButton->select();
    if (chosen) {
      OnClickContinue();
      return;
    }
    // A held stick needs no lock here, because the button reached ignores the push that led to it:
    // x = 0.5 moves from 0 to 1, where only left and down act.
    if (pad.x > kStickThreshold) moveTo(1);
    else if (pad.y < -kStickThreshold) moveTo(2);
  } else if (buttonID == 1) {
    if (startButton) startButton->select();
    if (chosen) {
      OnClickStart();
      return;
    }
    if (pad.x < -kStickThreshold) moveTo(0);
    else if (pad.y < -kStickThreshold) moveTo(2);
  } else {
    if (optionButton) optionButton->select();
    if (chosen) {
      OnClickOption();
      return;
    }
    if (pad.y > kStickThreshold) moveTo(0);
  }

  // Moving the focus does not reset this timer; `prologue` makes the animation play once.
  if (prologueTimer < kPrologueDelay) {
    prologueTimer += world().time().deltaTime;
  } else if (!prologue) {
    prologue = true;
    if (GameTitleAnima) GameTitleAnima->play("Prologue");
  }
}

void GameTitleController::OnClickContinue() {
  if (buttonPush) return;
  buttonPush = true;
  // A click can hit a button without the focus, so focus and frame are brought to it.
  buttonID = 0;
  if (selectionFlame) selectionFlame->SetPosition(0);
  startRoutine(ContinueWait());
}

void GameTitleController::OnClickStart() {
  if (buttonPush) return;
  buttonPush = true;
  buttonID = 1;
  if (selectionFlame) selectionFlame->SetPosition(1);
  startRoutine(StartWait());
}

void GameTitleController::OnClickOption() {
  // buttonPush stays false, so the menu still takes input if the options do not open.
  if (buttonPush) return;
  playSe("Select");
  auto* dialog = DialogManager::GetInstance();
  dialog->optionDialogSet(true);
  // The option dialog reopens the title when it closes; if it could not open, the title stays.
  if (dialog->openOption) world().destroy(gameObject());
}

void GameTitleController::leaveTitle() {
  if (GameTitleAnima) GameTitleAnima->play("GameStart");
  if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmStop(1);
  playSe("Select");
  for (const auto* b : {&continueButton, &startButton, &optionButton})
    if (*b) (*b)->gameObject()->setActive(false);
  if (selectionFlame) selectionFlame->gameObject()->setActive(false);
}

// Step 3 of both sequences: play starts and the title goes.
void GameTitleController::startPlay() {
  Game::GameManager::GetInstance()->SetStart(true);
  // Clearing isOpen ends the pause, so this runs only after the map and the player are in place.
  DialogManager::GetInstance()->CloseDialog();
  world().destroy(gameObject());
}

engine::Routine GameTitleController::ContinueWait() {
  leaveTitle();
  co_await engine::nextFrame();

  auto* game = Game::GameManager::GetInstance();
  auto* map = Map::MapManager::GetInstance();
  // Loading comes first, as saveNumber and playerSavePos are read below.
  game->DataLoad();
  if (game->saveNumber <= 0) game->SetFirstStartupDate();
  map->AllAnimalCreate(game->playerSavePos);
  map->MapReload();
  map->PlayerMove(game->playerSavePos, 0);
  co_await engine::WaitSeconds{1};
  startPlay();
}

engine::Routine GameTitleController::StartWait() {
  leaveTitle();
  co_await engine::nextFrame();

  auto* game = Game::GameManager::GetInstance();
  auto* map = Map::MapManager::GetInstance();
  game->DataReset();
  game->SetFirstStartupDate();
  map->MapReload();
  map->PlayerMove({0, 0, 0}, 0);
  // A new game puts both player and camera target at the origin; continuing uses the saved
  // position instead.
  game->CameraTargetPosSet({0, 0, 0}, true);
  co_await engine::WaitSeconds{1};
  startPlay();
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::GameTitleController, "Dialog.GameTitleController");
// These names exist besides the listeners added in start(); should both fire for one click,
// buttonPush lets continue or start run once.
PAWPARADE_REGISTER_METHOD(Dialog::GameTitleController, "OnClickContinue", &Dialog::GameTitleController::OnClickContinue);
PAWPARADE_REGISTER_METHOD(Dialog::GameTitleController, "OnClickStart", &Dialog::GameTitleController::OnClickStart);
PAWPARADE_REGISTER_METHOD(Dialog::GameTitleController, "OnClickOption", &Dialog::GameTitleController::OnClickOption);
