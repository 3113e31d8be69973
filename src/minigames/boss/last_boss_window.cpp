/*
 * Runs the boss duel as a state machine: update calls one handler according to `phase`, and each
 * timed gap is a routine that moves `phase` out of wait when it ends. A round goes command,
 * myTurn, bossTurn, then back to command, with animalTurn in between when the player's attack met
 * an opening. `selectId` carries the player's command through the round, and the charges and lives
 * are settled in bossTurnPhase, apart from the animals' strikes. Defeat and victory are noticed
 * only in commandPhase, so every round has to return there. The ending routines then report the
 * result once and destroy the window.
 */
#include "minigames/boss/last_boss_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "message/message_window_manager.hpp"

namespace Boss {
namespace {
// How far the stick must lean before it counts as a push; the other constants here are seconds.
constexpr float kPad = 0.1f;
constexpr float kTurnWait = 1;
constexpr float kAnimalWait = 0.1f;
constexpr float kAfterLine = 0.5f;
constexpr float kFlash = 0.5f;
constexpr float kShake = 0.5f;

InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
// Sounds are optional: without an audio manager the battle goes on silently.
void se(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name);
}
// The player's line for each command.
constexpr std::array<const char*, 4> kPlayerLines{"battle2", "battle3", "battle4", "battle6"};
}  // namespace

// Callers pass their clip reference unchecked, so an unset clip simply plays nothing.
void LastBossWindowController::play(engine::AudioClip* clip) {
  if (!clip) return;
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(clip);
}

// ---- start and the frame

void LastBossWindowController::start() {
  const std::array<void (LastBossWindowController::*)(), 4> handlers{
      &LastBossWindowController::OnClickUp, &LastBossWindowController::OnClickLeft,
      &LastBossWindowController::OnClickDown, &LastBossWindowController::OnClickRight};
  // The handlers stand in Command order (up attack, left charge, down guard, right idle), the same
  // order as Button. The lambda copies the method pointer because the local array is gone by the
  // time a click comes.
  for (std::size_t i = 0; i < Button.size(); ++i) {
    if (Button[i]) Button[i]->onClick.addListener([this, h = handlers[i]] { (this->*h)(); });
    else engine::Log::error(gameObject()->path() + ": LastBossWindowController.Button[" + std::to_string(i) +
                            "] is not set; the pad still gives that command");
  }
  // A reference that is set yields an empty string, which the loop passes over. A missing one is
  // only logged; the code that uses these references tests them again.
  for (const char* missing : {actionText ? "" : "actionText", bossParam ? "" : "bossParam",
                              playerParam ? "" : "playerParam", bossImage ? "" : "bossImage"})
    if (*missing) engine::Log::error(gameObject()->path() + ": LastBossWindowController." + missing + " is not set");
  draws_.setSeed(world().random().nextU32());
  say(MasterData::GetText("battle1"), true, playerFontColor);
  playerLife = kPlayerLives;
  if (playerParam) playerParam->SetLifeParam(playerLife);
  if (auto* game = Game::GameManager::GetInstance()) animalCount = game->animalCount();
  if (buttonRoot) buttonRoot->setActive(false);
}

void LastBossWindowController::update() {
  // The first frame only starts the curtain; the phases begin on the next one.
  if (!isStart) {
    if (bossFade) bossFade->PlayAnimation("FadeOutMove");
    isStart = true;
    return;
  }
  switch (phase) {
    case phases::preparation: preparation(world().time().deltaTime); break;
    case phases::command: commandPhase(); break;
    case phases::bossTurn: bossTurnPhase(); break;
    case phases::myTurn: myTurnPhase(); break;
    case phases::animalTurn: animalTurnPhase(); break;
    case phases::wait:
    case phases::finish: break;
  }
}

// ---- the life gauge fills

void LastBossWindowController::preparation(float dt) {
  // Tested before the timer, so the last step is seen for one frame at full life before the
  // buttons appear with the charge selected.
  if (bossLife >= kFullLife) {
    phase = phases::command;
    showButtons();
    if (Button[kCharge]) Button[kCharge]->select();
    if (selector) selector->SetPosition(selectId);
    timer = 0;
    return;
  }
  // `timer` is never reset between steps, so each step needs about one more unit of it, and the
  // scale sets how fast that unit passes. At lap 10 a step takes a tenth of a second, from lap 30
  // on a thirtieth. From 900 life it slows to half a second a step.
  const float scale = bossLife >= 900 ? 2.0f : static_cast<float>(std::min(std::max(lap, 1), 30));
  timer += dt * scale;
  if (timer < static_cast<float>(lap)) return;
  play(stockSe2.get());
  // The first three steps add 1 each, later ones add the lap: 1, 2, 3, 6, 10 and so on. Lap 44
  // reaches 990, and lap 45 would give 1035, so the minimum stops it at 1000.
  bossLife = std::min(kFullLife, bossLife + (bossLife <= 2 ? 1 : lap));
  if (bossParam) bossParam->SetLifeParam(bossLife);
  ++lap;
}

// ---- commands

void LastBossWindowController::commandPhase() {
  // Spending the last charge leaves attack selected with nothing to pay for it. This moves the
  // selection to charge; it can't confirm, because the selection is still on attack when click
  // compares them.
  if (selectId == kAttack && playerCharge <= 0) OnClickLeft();
  if (playerLife <= 0) {
    // The phase stays at command while the ending runs, so this branch is entered every frame; the
    // flag keeps the routine from starting twice.
    if (!gameOver) {
      gameOver = true;
      if (buttonRoot) buttonRoot->setActive(false);  // they answer nothing any more
      startRoutine(GameOver());
    }
    return;
  }
  if (bossLife <= 0) {
    if (!gameClear) {
      gameClear = true;
      if (buttonRoot) buttonRoot->setActive(false);
      startRoutine(GameClear());
    }
    return;
  }
  InputMng::InputManager* input = controller();
  if (input && input->onSelectButtonDown()) {
    confirm();
    return;
  }
  const engine::Vector2 pad = input ? input->ControllPad() : engine::Vector2{};
  int direction = -1;
  // Vertical wins over horizontal on a diagonal push, since the first match is taken.
  if (pad.y > kPad) direction = kAttack;
  else if (pad.y < -kPad) direction = kGuard;
  else if (pad.x < -kPad) direction = kCharge;
  else if (pad.x > kPad) direction = kIdle;
  // Back at rest, the stick is armed for the next push; until then a held push moves the selection
  // once.
  if (direction < 0) {
    padHit = false;
    return;
  }
  // The second test matters: click on the command already selected would confirm it, and the stick
  // must never confirm.
  if (padHit || selectId == direction) return;
  padHit = true;
  if (direction == kAttack && playerCharge <= 0) {
    // A push of the stick only moves the selection: refused, it lands on the charge without
    // confirming it, as the up button would.
    se("Boo");
    // Without this test a refused push would confirm the charge when it is already selected.
    if (selectId != kCharge) {
      click(kCharge);
      se("Choice");
    }
    return;
  }
  click(direction);
  se("Choice");
}

void LastBossWindowController::OnClickUp() {
  if (gameClear || gameOver) return;
  if (phase != phases::command) {
    click(kAttack);  // only gives the focus back
    return;
  }
  // With charge already selected, the call to OnClickLeft counts as a second click and confirms
  // the charge.
  if (playerCharge <= 0) {
    se("Boo");
    OnClickLeft();
    return;
  }
  click(kAttack);
}

// A first click selects and a click on the selected command confirms. As `selectId` starts at
// charge, one click on charge is enough in the first round. Outside the command phase the click
// changes nothing and focus returns to the selected button.
void LastBossWindowController::click(int command) {
  if (gameClear || gameOver) return;
  if (phase != phases::command) {
    if (engine::Button* b = Button[static_cast<std::size_t>(selectId)].get()) b->select();
    return;
  }
  if (selectId == command) {
    confirm();
    return;
  }
  if (engine::Button* b = Button[static_cast<std::size_t>(command)].get()) b->select();
  selectId = command;
  if (selector) selector->SetPosition(command);
}

// Leaving the command phase is what locks the choice: click and OnClickUp no longer change
// `selectId` until the phase comes back.
void LastBossWindowController::confirm() {
  se("Select");
  phase = phases::myTurn;
  if (buttonRoot) buttonRoot->setActive(false);
}

void LastBossWindowController::showButtons() {
  if (buttonRoot) buttonRoot->setActive(true);
  // Where a play stands when the player is asked again (the runner's plays follow it).
  engine::Log::info("LastBoss command at frame " + std::to_string(world().time().frameCount) + ": life " + std::to_string(playerLife) + ", charge " + std::to_string(playerCharge) +
                    "; boss life " + std::to_string(bossLife) + ", charge " + std::to_string(bossCharge) +
                    (bossCarelessness ? ", off guard" : ""));
}

// ---- the player's turn

void LastBossWindowController::myTurnPhase() {
  if (gameClear || gameOver) return;
  say(MasterData::GetText(kPlayerLines[static_cast<std::size_t>(selectId)]), false, playerFontColor);
  if (selectId == kCharge) {
    // Only the gauge moves here. `playerCharge` itself changes in bossTurnPhase, after the boss
    // has chosen, so with one charge and an attack the gauge shows 0 while ChooseBossAction still
    // reads 1.
    if (playerParam) playerParam->SetChargeParam(std::min(playerCharge + 1, kChargeCap));
    play(stockSe.get());
  } else if (selectId == kAttack) {
    if (playerParam) playerParam->SetChargeParam(std::max(playerCharge - 1, 0));
  }
  phase = phases::wait;
  startRoutine(WaitPlayerTurn());
}

engine::Routine LastBossWindowController::WaitPlayerTurn() {
  co_await engine::WaitSeconds{kTurnWait};
  phase = phases::bossTurn;
}

// ---- the boss's turn

int LastBossWindowController::offGuardRule() {
  // Used while the boss is off guard: it spends any charge at once and never guards, so without a
  // charge both possible answers are openings for an attack.
  if (bossCharge >= 1) return kAttack;
  return draws_.range(0, 2) == 0 ? kIdle : kCharge;
}

int LastBossWindowController::lifeRule() {
  engine::Random& random = draws_;
  // A full chance costs the boss one life for the player's hit and one for each animal, so
  // animalCount + 1 is the most it can lose in a round. With 9 animals, 11 life is still plenty
  // and 10 is not.
  if (bossLife > animalCount + 1) {
    // Plenty of life left: mostly gathering power.
    if (bossCharge <= 0) return random.range(0, 4) == 0 ? kIdle : kCharge;
    // The upper bound of a draw is excluded, so guard takes one case in three and the second draw
    // splits the rest evenly between charge and attack.
    if (random.range(0, 3) == 0) return kGuard;
    return random.range(0, 2) == 1 ? kCharge : kAttack;
  }
  // One chance could finish it: it stops idling and leaves no opening.
  if (bossCharge <= 0) return random.range(0, 4) == 0 ? kCharge : kGuard;
  // With a charge in hand and little life, it guards one time in three and otherwise attacks,
  // never charging further.
  return random.range(0, 3) == 0 ? kGuard : kAttack;
}

// Reads `selectId` and the charges as they stood before this round's command, so it must run
// before bossTurnPhase changes them. It also alters state (`turnValue`, `bossCarelessness` and the
// random sequence), so an extra call would change the battle.
int LastBossWindowController::ChooseBossAction() {
  // The first round returns before the idle test, so idling then does not put the boss off guard.
  if (turnValue < 2) {
    turnValue = 2;
    return kCharge;
  }
  int action;
  if (selectId == kIdle) {
    bossCarelessness = true;
    action = offGuardRule();
  } else if (bossCarelessness) {
    // Off guard lasts until a round in which the player holds at most one charge; that round is
    // still answered by the off-guard rule. With two or more charges the flag stays and the life
    // rule decides.
    if (playerCharge <= 1) {
      bossCarelessness = false;
      action = offGuardRule();
    } else {
      action = lifeRule();
    }
  } else if (playerCharge <= 0) {
    // A player without a charge cannot attack, so the boss attacks if it can and otherwise charges
    // without risk.
    action = bossCharge >= 1 ? kAttack : kCharge;
  } else {
    action = lifeRule();
  }
  engine::Log::info("?");
  return action;
}

void LastBossWindowController::bossTurnPhase() {
  const int command = selectId;
  enemySelectId = ChooseBossAction();

  // The player's charge is settled only now, after the boss's choice.
  if (command == kCharge && playerCharge <= kChargeCap - 1) ++playerCharge;
  else if (command == kAttack && playerCharge > 0) --playerCharge;

  switch (enemySelectId) {
    case kGuard: say(bossLine("battle9"), false, enemyFontColor); break;
    case kCharge:
      say(bossLine("battle7"), false, enemyFontColor);
      if (bossCharge <= kChargeCap - 1) ++bossCharge;
      if (bossParam) bossParam->SetChargeParam(bossCharge);
      play(stockSe.get());
      // Caught while charging, the boss loses a life here, before any animal strikes. Caught
      // idling, it loses none in this switch and only the animals' strikes cost it life.
      if (command == kAttack) {
        bossLife = std::max(0, bossLife - 1);
        if (bossParam) bossParam->SetLifeParam(bossLife);
        if (bossImage) bossImage->SetDamage(1);
        se("CriticalAttack");
      }
      if (bossImage) bossImage->PlayAnimation("LastBossScaling");
      break;
    case kIdle: {
      static constexpr std::array<const char*, 3> idle{"battle10", "battle11", "battle12"};
      say(bossLine(idle[static_cast<std::size_t>(draws_.range(0, 3))]), false, enemyFontColor);
      startRoutine(WaitActionText("battle14"));
      break;
    }
    // An attack is cancelled by the player's attack and blocked by a guard; against a charge or an
    // idle it costs the player one life.
    default:  // attack
      say(bossLine("battle8"), false, enemyFontColor);
      if (bossCharge > 0) --bossCharge;
      if (bossParam) bossParam->SetChargeParam(bossCharge);
      if (command == kAttack) {
        EnemyAttack(false);
        se("Damage");
        play(offsetSe.get());
        startRoutine(WaitActionText("battle15"));
      } else if (command == kGuard) {
        EnemyAttack(false);
        play(gardSe.get());
        startRoutine(WaitActionText("battle16"));
      } else {
        playerLife = std::max(0, playerLife - 1);
        if (playerParam) playerParam->SetLifeParam(playerLife);
        EnemyAttack(true);
        se("CriticalDamage");
        if (backGround) backGround->color = flashColor;
        startRoutine(WaitFlash());
      }
      break;
  }
  static constexpr std::array<const char*, 4> names{"attack", "charge", "guard", "idle"};
  engine::Log::info(std::string("LastBoss turn: ") + names[static_cast<std::size_t>(command)] + " against " +
                    names[static_cast<std::size_t>(enemySelectId)]);
  phase = phases::wait;
  startRoutine(WaitEnemyTurn(command, enemySelectId));
}

// Only an attack into a charge or an idle opens the animals' turn, and only if there are animals.
// Otherwise the next command is asked for, and commandPhase ends the battle if a life has run out.
engine::Routine LastBossWindowController::WaitEnemyTurn(int command, int action) {
  co_await engine::WaitSeconds{kTurnWait};
  if (animalCount > 0 && command == kAttack && (action == kCharge || action == kIdle)) {
    phase = phases::animalTurn;
    co_return;
  }
  showButtons();
  phase = phases::command;
  ChanceToAttack();
}

// The key is taken by value because the routine outlives its caller: a reference to the caller's
// temporary string would dangle after the wait.
engine::Routine LastBossWindowController::WaitActionText(std::string key) {
  co_await engine::WaitSeconds{kAfterLine};
  say(MasterData::GetText(key), false, playerFontColor);
}

engine::Routine LastBossWindowController::WaitFlash() {
  co_await engine::WaitSeconds{kFlash};
  if (backGround) backGround->color = nomalColor;
}

// Two rings start half a second apart for any boss attack; the shake and vibration come only when
// the player is actually hurt.
void LastBossWindowController::EnemyAttack(bool hit) {
  startRoutine(BeamInstantiate(0));
  startRoutine(BeamInstantiate(0.5f));
  if (!hit) return;
  if (ObjectRoot) ObjectRoot->SetShaking(kShake);
  if (auto* game = Game::GameManager::GetInstance()) game->Vibrate(kShake, 0, 0.5f);
}

engine::Routine LastBossWindowController::BeamInstantiate(float waitTime) {
  if (waitTime > 0) co_await engine::WaitSeconds{waitTime};
  if (!beam) {
    engine::Log::error(gameObject()->path() + ": LastBossWindowController.beam is not set; no beam is drawn");
    co_return;
  }
  engine::GameObject* parent = ObjectRoot ? ObjectRoot->gameObject() : gameObject();
  // The copy is made inactive and switched on only once it hangs under its parent, the shaking
  // root if there is one, otherwise the window.
  engine::GameObject* ring = world().instantiateInactive(*beam->gameObject(), parent);
  ring->setActive(true);
}

// ---- the animals' turn

void LastBossWindowController::animalTurnPhase() {
  // Handles one animal per call; WaitAnimalTurn brings the phase back for the next. Line slots
  // count from 1 here, and an index out of range or a missing game manager leaves the id at 0.
  auto* game = Game::GameManager::GetInstance();
  int id = 0;
  if (game && actionAnimalId >= 1 && actionAnimalId < Game::GameManager::kLineLength)
    id = game->animalID[static_cast<std::size_t>(actionAnimalId)];
  const std::string number = std::to_string(id);
  say(MasterData::FormatText(MasterData::GetText("battleAnimal" + number), MasterData::GetText("animal" + number)), false,
      playerFontColor);

  if (bodyImage) {
    std::string why;
    const std::string path = MasterData::FormatText(bodyResourcePath, number);
    engine::Sprite* body = world().assets().load<engine::Sprite>(path, &why);
    if (!body) engine::Log::error(gameObject()->path() + ": no body picture for animal " + number + " (" + why + ")");
    engine::GameObject* picture = world().instantiateInactive(*bodyImage->gameObject(), gameObject());
    // If the picture could not be loaded, the copy keeps the sprite of its template and the strike
    // goes on.
    if (auto* image = picture->getComponent<engine::Image>(); image && body) image->sprite = body;
    engine::Vector3 at = bodyImagePos ? bodyImagePos->position() : transform().position();
    // Shifts each picture sideways by a random whole number from -128 to 127.
    at.x += static_cast<float>(draws_.range(-128, 128));
    picture->transform().setPosition(at);
    picture->transform().setLocalScale({2, 2, 1});
    picture->setActive(true);
  } else {
    engine::Log::error(gameObject()->path() + ": LastBossWindowController.bodyImage is not set; animal " + number +
                       " attacks unseen");
  }

  bossLife = std::max(0, bossLife - 1);
  if (bossParam) bossParam->SetLifeParam(bossLife);
  if (bossImage) bossImage->SetDamage(1);
  se("Attack");
  ++actionAnimalId;
  // Tested after the increment: with three animals, the third strike leaves the index at 4 and
  // ends the turn. A boss out of life ends it early.
  const bool over = actionAnimalId > animalCount || bossLife <= 0;
  phase = phases::wait;
  startRoutine(WaitAnimalTurn(over));
}

engine::Routine LastBossWindowController::WaitAnimalTurn(bool over) {
  co_await engine::WaitSeconds{kAnimalWait};
  if (!over) {
    phase = phases::animalTurn;
    co_return;
  }
  // Back to the first animal, so the next chance starts with the whole line again.
  actionAnimalId = 1;
  phase = phases::command;
  ChanceToAttack();
  showButtons();
}

// ---- hints and lines

void LastBossWindowController::ChanceToAttack() {
  // At most one hint is shown, the first that fits; being off guard is mentioned only when the
  // charges don't already decide it. If both sides hold a charge and the boss is on guard, nothing
  // is said.
  if (playerLife <= 0 || bossLife <= 0) return;
  const char* key = nullptr;
  if (playerCharge <= 0 && bossCharge > 0) key = "battle18";
  else if (playerCharge > 0 && bossCharge <= 0) key = "battle17";
  else if (bossCarelessness) key = "battle19";
  if (key) say(MasterData::GetText(key), true, playerFontColor);
}

LastBossMessageController* LastBossWindowController::say(const std::string& text, bool waitPush, engine::Color color) {
  if (!actionText) return nullptr;
  // The log shows the newest lines: with the animals striking ten a second the oldest give way
  // rather than run out of the panel.
  if (engine::GameObject* log = actionText->gameObject()->parent()) {
    std::vector<engine::GameObject*> shown;
    for (const auto& child : log->children())
      if (child->activeSelf() && !child->destroyRequested() && child->getComponent<LastBossMessageController>())
        shown.push_back(child.get());
    // Makes room before the new line is added: with five lines shown one goes, leaving four plus
    // the new one. Lines already being destroyed and the disabled template are not counted.
    for (std::size_t i = 0; i + kLogLines <= shown.size(); ++i) world().destroy(shown[i]);
  }
  return LastBossMessageController::Create(*actionText, text, waitPush, color);
}

std::string LastBossWindowController::bossLine(const std::string& key) const {
  // The boss's own name: "animal100" is the special animal that may walk in the player's line.
  return MasterData::FormatText(MasterData::GetText(key), MasterData::GetText("boss_name"));
}

// ---- the end

engine::Routine LastBossWindowController::GameOver() {
  if (auto* a = Audio::AudioManager::GetInstance()) a->BgmStop(1);
  co_await engine::WaitSeconds{2};
  report(1);
}

// The death picture starts after two seconds and has three more before report removes the window.
engine::Routine LastBossWindowController::GameClear() {
  if (auto* a = Audio::AudioManager::GetInstance()) a->BgmStop(1);
  co_await engine::WaitSeconds{2};
  play(deathSe.get());
  if (bossImage) bossImage->SetDeath(5);
  co_await engine::WaitSeconds{3};
  report(2);
}

// The result is handed over before the window is destroyed, and the flag keeps a second call from
// overwriting it.
void LastBossWindowController::report(int value) {
  if (reported_) return;
  reported_ = true;
  if (auto* input = controller()) input->HideButton(true);
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(value);
  else engine::Log::error(gameObject()->path() + ": LastBossWindowController: no MessageWindowManager to report to");
  world().destroy(gameObject());
}

}  // namespace Boss

PAWPARADE_REGISTER_COMPONENT(Boss::LastBossWindowController, "Boss.LastBossWindowController");
// The registered name is a plain string, separate from the method's own, so renaming the method
// does not change it.
PAWPARADE_REGISTER_METHOD(Boss::LastBossWindowController, "OnClickUp", &Boss::LastBossWindowController::OnClickUp);
PAWPARADE_REGISTER_METHOD(Boss::LastBossWindowController, "OnClickLeft", &Boss::LastBossWindowController::OnClickLeft);
PAWPARADE_REGISTER_METHOD(Boss::LastBossWindowController, "OnClickDown", &Boss::LastBossWindowController::OnClickDown);
PAWPARADE_REGISTER_METHOD(Boss::LastBossWindowController, "OnClickRight",
                          &Boss::LastBossWindowController::OnClickRight);
