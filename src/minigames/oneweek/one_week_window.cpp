/*
 * Runs the duel from title to report, with the boss's picture, the two-picture figure and the
 * ranking panel as components of their own. The window's update goes to title until the start and
 * then to battle, where a falling timer calls beat and, when it runs out, newTurn. The beat at lap
 * 1 plays EnemyTurn and then PlayerTurn. The counters live in the window's fields, go to the rules
 * as a copy from sides() and come back through take, after which showOutcome draws from the
 * fields. Both endings and leaving from the title pass through finish.
 */
#include "minigames/oneweek/one_week_window.hpp"

#include <algorithm>
#include <string>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Boss {
namespace {
InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }
void seNamed(const char* name) {
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(name, 1, 0);
}
constexpr float kFlashSeconds = 0.5f;
constexpr float kBeamGap = 0.5f;
constexpr float kShakeSeconds = 0.5f;
constexpr float kBlinkSeconds = 1;
constexpr float kLineDrop = 30;
// Sixty float steps of 1/60 s add up to a little under 1.
constexpr float kSlack = 1e-4f;
}  // namespace

// ---- the boss's picture

void OneWeekBossImageController::onEnable() { originPos = transform().position(); }

// Starts the shaking and blinking that update carries out and EndDamage takes back. The zero timer
// makes update set a colour on its next run: count 0 gives bossColor, count 1 gives white a tenth
// of a second later, and so on in turn.
void OneWeekBossImageController::SetDamage(float newTime) {
  damage = true;
  damageTimer = 0;
  damageCount = 0;
  // A second hit while blinking blinks for the new time, not until the first one's end.
  if (endDamage_) stopRoutine(endDamage_);
  endDamage_ = startRoutine(EndDamage(newTime));
}

// The dead flag lets update wipe the picture at 0.3 a second, so a full one is gone after about
// 3.3 s, within the 5 s of blinking that GameClear asks for.
void OneWeekBossImageController::SetDeath(float time) {
  SetSprite(kNeutral);
  SetDamage(time);
  dead = true;
}

// Ids are the Action values 0 to 2 and kNeutral, so bossSprite must keep the order of that enum.
// Ids outside the range are clamped, and an empty slot leaves the earlier picture standing.
void OneWeekBossImageController::SetSprite(int id) {
  const int i = std::clamp(id, 0, kSprites - 1);
  if (bossImage && bossSprite[static_cast<std::size_t>(i)]) bossImage->sprite = bossSprite[static_cast<std::size_t>(i)];
}

void OneWeekBossImageController::PlayAnimation(const std::string& AnimationName) {
  if (bossAnima) bossAnima->play(AnimationName, 0);
}

void OneWeekBossImageController::update() {
  const float dt = world().time().deltaTime;
  if (damage) {
    engine::Random& r = world().random();
    const float a = static_cast<float>(r.range(-4, 4));
    const float b = static_cast<float>(r.range(-4, 4));
    // The offset is added to originPos and not to the current place, so the shaking cannot drift.
    transform().setPosition(originPos + engine::Vector3{a, b, 0});
    if (damageTimer > 0) {
      damageTimer -= dt;
    } else {
      damageTimer = kBlink;
      if (bossImage) bossImage->color = damageCount % 2 == 1 ? engine::Color::white() : bossColor;
      ++damageCount;
    }
  }
  if (dead && bossImage && bossImage->fillAmount > 0)
    bossImage->fillAmount = std::max(0.0f, bossImage->fillAmount - kWipePerSecond * dt);
}

engine::Routine OneWeekBossImageController::EndDamage(float time) {
  co_await engine::WaitSeconds{time};
  damage = false;
  transform().setPosition(originPos);
  if (bossImage) bossImage->color = bossColor;
  // With the id cleared, the next SetDamage does not try to stop a routine that has already ended.
  endDamage_ = {};
}

// ---- the two-picture figure

void OneWeekCharactorSpriteAnimation::start() {
  spriteId = 0;
  show();
}

void OneWeekCharactorSpriteAnimation::update() {
  span += world().time().deltaTime;
  // Thirty frames of 1/60 s can add up to just under 0.5; without the slack the swap would slip to
  // the next frame.
  if (span + kSlack >= kSpan) {
    span = 0;
    spriteId = spriteId == 0 ? 1 : 0;
    show();
  }
}

void OneWeekCharactorSpriteAnimation::show() {
  if (charactorImage && charactorSprite[static_cast<std::size_t>(spriteId)])
    charactorImage->sprite = charactorSprite[static_cast<std::size_t>(spriteId)];
}

// ---- the ranking panel

void OneWeekRanking::RankingReload() {
  std::array<int, OneWeek::kRankingRows> mine{};
  // Without a game manager all places stay at 50, above the default rivals' last score of 49, so
  // RankRows puts none of them in.
  mine.fill(OneWeek::kNoScore);
  if (auto* game = Game::GameManager::GetInstance()) mine = game->oneWeekScore;
  // Noted before the texts are checked, so with a text missing update does not reload and log the
  // error again until the scores change.
  shown_ = mine;
  std::string names, scores;
  for (const OneWeek::RankingRow& row : OneWeek::RankRows(rankingNames, rankingScore, mine)) {
    names += row.name + "\n";
    scores += std::to_string(row.score) + "\n";
  }
  if (textName) textName->setText(names);
  if (textScore) textScore->setText(scores);
  if (!textName || !textScore)
    engine::Log::error(gameObject()->path() + ": OneWeekRanking." + (textName ? "textScore" : "textName") +
                       " is not set; the ranking cannot be shown");
}

void OneWeekRanking::update() {
  auto* game = Game::GameManager::GetInstance();
  // shown_ is empty until the first load, so the first update with a game manager fills the panel
  // even if nothing else has.
  if (game && (!shown_ || *shown_ != game->oneWeekScore)) RankingReload();
}

// ---- the battle window

void OneWeekLastBossWindowController::awake() {
  if (Button_Up) Button_Up->onClick.addListener([this] { OnClickUp(); });
  if (Button_Left) Button_Left->onClick.addListener([this] { OnClickLeft(); });
  if (Button_Down) Button_Down->onClick.addListener([this] { OnClickDown(); });
  if (Button_Start) Button_Start->onClick.addListener([this] { OnClickStart(); });
  // What the battle cannot be shown without is named once; it still runs to its report.
  std::string missing;
  auto need = [&missing](bool present, const char* field) {
    if (!present) missing += std::string(missing.empty() ? "" : ", ") + field;
  };
  need(static_cast<bool>(selector), "selector");
  need(static_cast<bool>(turnText), "turnText");
  need(static_cast<bool>(actionText), "actionText");
  need(static_cast<bool>(bossParam), "bossParam");
  need(static_cast<bool>(playerParam), "playerParam");
  need(static_cast<bool>(bossImage), "bossImage");
  need(static_cast<bool>(rankingWindow), "rankingWindow");
  need(static_cast<bool>(resultText), "resultText");
  need(static_cast<bool>(backGround), "backGround");
  need(static_cast<bool>(beam), "beam");
  need(static_cast<bool>(ObjectRoot), "ObjectRoot");
  if (!missing.empty())
    engine::Log::error(gameObject()->path() + ": OneWeekLastBossWindowController: not set: " + missing +
                       "; the battle goes on without them");
}

void OneWeekLastBossWindowController::start() {
  // Matches selectId, which starts as the guard.
  if (Button_Down) Button_Down->select();
  if (rankingWindow) rankingWindow->RankingReload();
  // The ranking is due at the first swap, so title and ranking each show for five seconds.
  rankingOpen = true;
}

void OneWeekLastBossWindowController::update() {
  // An ending is led to its report by its own routine. Were battle still called, the timer would
  // stay run out and the ending would start again on each frame.
  if (gameClear || gameOver || reported_) return;
  const float dt = world().time().deltaTime;
  if (!isStart) title(dt);
  else battle(dt);
}

void OneWeekLastBossWindowController::title(float dt) {
  rankingTimer += dt;
  if (rankingTimer + kSlack >= kTitleSwap) {
    rankingTimer = 0;
    // rankingOpen holds what the next swap will set, not what is on screen now.
    if (rankingWindow) rankingWindow->gameObject()->setActive(rankingOpen);
    rankingOpen = !rankingOpen;
  }
  InputMng::InputManager* input = controller();
  if (input && input->onSelectButtonDown()) {
    OnClickStart();
  } else if (input && input->onAttackButtonDown()) {
    seNamed("Cancel");
    finish(kLeft);
  }
}

void OneWeekLastBossWindowController::OnClickStart() {
  // Both the button's listener and title call this, so a call after the start must do nothing.
  if (isStart || reported_) return;
  if (auto* input = controller()) {
    input->SetSelectButtonText("");
    input->SetAttackButtonText("");
  }
  rankingTimer = 0;
  rankingOpen = false;
  if (rankingWindow) rankingWindow->gameObject()->setActive(false);
  if (titleWindow) titleWindow->gameObject()->setActive(false);
  if (bossFade) bossFade->PlayAnimation("FadeOutMove");
  isStart = true;
}

// The one place that sets selectId, which keeps the focused button, the selector's position and
// the command to be played in step.
void OneWeekLastBossWindowController::select(engine::Button* button, int id) {
  if (button) button->select();
  selectId = id;
  if (selector) selector->SetPosition(id);
}

void OneWeekLastBossWindowController::OnClickUp() {
  // An attack needs a charge; without one the choice falls to charging.
  if (playerCharge <= 0) {
    seNamed("Boo");
    OnClickLeft();
    return;
  }
  select(Button_Up.get(), OneWeek::kAttack);
}
void OneWeekLastBossWindowController::OnClickLeft() { select(Button_Left.get(), OneWeek::kCharge); }
void OneWeekLastBossWindowController::OnClickDown() { select(Button_Down.get(), OneWeek::kGuard); }

void OneWeekLastBossWindowController::se(engine::AudioClip* clip) {
  if (!clip) return;
  if (auto* a = Audio::AudioManager::GetInstance()) a->SePlay(clip, 1, 0);
}

void OneWeekLastBossWindowController::battle(float dt) {
  // PlayerTurn may have spent the last charge while attack stayed selected. Moving the choice
  // here, before the clock runs, keeps Resolve from being given an attack with no charge.
  if (selectId == OneWeek::kAttack && playerCharge <= 0) OnClickLeft();

  InputMng::InputManager* input = controller();
  const engine::Vector2 stick = input ? input->ControllPad() : engine::Vector2{};
  const bool atRest = std::fabs(stick.x) <= kStickRest && std::fabs(stick.y) <= kStickRest;
  // One push makes one choice: padHit blocks further ones until the stick is back at rest on both
  // axes. Up and down are tested first, so they win on a diagonal.
  if (atRest) {
    padHit = false;
  } else if (!padHit) {
    if (stick.y > kStickRest) OnClickUp();
    else if (stick.y < -kStickRest) OnClickDown();
    else if (stick.x < -kStickRest) OnClickLeft();
    else OnClickDown();  // right guards too
    padHit = true;
    se(piSe.get());
  }

  if (timer > 0) {
    // The stick is read before this, so a choice made on the very frame of the deciding beat still
    // counts. At turn 10 the speed is 2, and the four timer seconds pass in two real ones.
    timer -= dt * OneWeek::clockSpeed(turnValue);
    // Beats fall as the timer reaches 3, 2, 1 and 0, one per frame at most. beat reads lap, so it
    // is lowered only afterwards.
    if (timer <= static_cast<float>(lap)) {
      beat();
      --lap;
    }
  } else if (playerLife <= 0) {
    // Set before the routine starts so that update stops coming here. Resolve takes a life from
    // one side at most, so a turn cannot bring both to zero.
    gameOver = true;
    startRoutine(GameOver());
  } else if (bossLife <= 0) {
    gameClear = true;
    startRoutine(GameClear());
  } else {
    newTurn();
  }
  // Empty at timer 4, half full at 2.5 and full at 1, the moment the commands meet; it stays full
  // through the last beat. The opening count, turn 0, does not move it.
  if (turnValue >= 1 && gaugeImage) gaugeImage->fillAmount = std::clamp(1 - (timer - 1) / 3, 0.0f, 1.0f);
}

void OneWeekLastBossWindowController::beat() {
  se(drumSe.get());
  if (bossImage) bossImage->PlayAnimation("LastBossScaling");
  // Turn 0 is the opening count that fills the lives from their default 0: the boss goes 2, 4, 6,
  // 6 and the player 1, 2, 3, 3. They must be up before the timer runs out, or battle would take
  // the zero for a defeat. The fourth beat plays no stock clip, as the boss is full by then.
  if (turnValue <= 0) {
    if (bossLife <= OneWeek::kBossLives - 1) se(stockSe2.get());
    bossLife = std::min(bossLife + 2, OneWeek::kBossLives);
    playerLife = std::min(playerLife + 1, OneWeek::kPlayerLives);
    if (bossParam) bossParam->SetLifeParam(bossLife);
    if (playerParam) playerParam->SetLifeParam(playerLife);
    return;
  }
  if (lap == 3 || lap == 2) {
    se(clapSe.get());
    if (handAnima) handAnima->play("HandCrapMove", 0);
  } else if (lap == 1 && !resultCheck) {
    // resultCheck allows one meeting per turn, and newTurn clears it. The boss goes first because
    // it chooses by the player's charge before this turn's command has changed it, and its turn
    // also resolves the meeting.
    resultCheck = true;
    EnemyTurn();
    PlayerTurn();
  }
}

void OneWeekLastBossWindowController::newTurn() {
  timer = OneWeek::kTurnSeconds;
  lap = 3;
  // The count can reach 2000000000 and then stays there, still within a 32-bit int.
  if (turnValue <= OneWeek::kMaxTurn) ++turnValue;
  const std::string label = "Turn " + std::to_string(turnValue);
  if (turnCountText) turnCountText->setText(label);
  turnWord(label);
  if (bossImage) bossImage->SetSprite(OneWeekBossImageController::kNeutral);
  // Ends a flash that is still showing: at turn 15 the next turn comes a third of a second after
  // the meeting, sooner than Flash's half second.
  if (backGround) backGround->color = engine::Color::black();
  resultCheck = false;
}

void OneWeekLastBossWindowController::turnWord(const std::string& word) {
  if (!turnText) return;
  // turnText serves as a template. The copy is made inactive so that its word is in place before
  // it first becomes active.
  engine::GameObject* copy = world().instantiateInactive(*turnText->gameObject(), gameObject());
  if (auto* t = copy->getComponent<engine::Text>()) t->setText(word);
  copy->setActive(true);
}

void OneWeekLastBossWindowController::actionLine(engine::GameObject* parent, const std::string& text,
                                                 engine::Color color, float dropBy) {
  if (!actionText) return;
  engine::GameObject* copy = world().instantiateInactive(*actionText->gameObject(), parent);
  auto* line = copy->getComponent<LastBossMessageController>();
  // A copy without the message component could not be given its text, so it is removed again while
  // still inactive.
  if (!line) {
    world().destroy(copy);
    return;
  }
  line->SetText(text, false);
  line->SetColor(color);
  copy->setActive(true);
  if (dropBy != 0) copy->transform().setLocalPosition(copy->transform().localPosition() - engine::Vector3{0, dropBy, 0});
}

// The rules change this copy only. What they did reaches the window through take, which has to
// follow before the fields are read.
OneWeek::Sides OneWeekLastBossWindowController::sides() const {
  return {bossLife, bossCharge, bossAngry, playerLife, playerCharge, playerStar};
}
void OneWeekLastBossWindowController::take(const OneWeek::Sides& s) {
  bossLife = s.bossLife;
  bossCharge = s.bossCharge;
  bossAngry = s.bossAngry;
  playerLife = s.playerLife;
  playerCharge = s.playerCharge;
  playerStar = s.playerStar;
}

void OneWeekLastBossWindowController::EnemyTurn() {
  OneWeek::Sides s = sides();
  // The choice is made on the charges as they stand, before BossChargeStep spends or adds one.
  enemySelectId = OneWeek::ChooseEnemyAction(turnValue, s, world().random());
  if (turnValue > 1) engine::Log::info("?");
  engine::Log::info("enemySelectId" + std::to_string(enemySelectId));
  if (bossImage) bossImage->SetSprite(enemySelectId);

  // Indexed by action, so the order must follow the Action enum; the player's lines below do the
  // same.
  static const char* const kBossLines[] = {"Enemy: ATTACK!", "Enemy: CHARGE!", "Enemy: GUARD!"};
  actionLine(gameObject(), kBossLines[enemySelectId], enemyFontColor, kLineDrop);

  if (OneWeek::BossChargeStep(enemySelectId, s)) se(stockSe.get());
  take(s);
  if (bossParam) bossParam->SetChargeParam(bossCharge);

  const OneWeek::Outcome o = OneWeek::Resolve(enemySelectId, selectId, s);
  // Must come before showOutcome, which reads the new lives, stars and anger from the fields and
  // not from the outcome.
  take(s);
  showOutcome(o);
}

void OneWeekLastBossWindowController::showOutcome(const OneWeek::Outcome& o) {
  turnWord(o.word);
  engine::Log::info(std::string("Judge ") + o.word);
  if (o.se) seNamed(o.se);
  if (o.offset) se(offsetSe.get());
  if (o.guarded) se(gardSe.get());
  if (o.bossHurt) {
    if (bossParam) bossParam->SetLifeParam(bossLife);
    if (bossImage) bossImage->SetDamage(kBlinkSeconds);
  }
  // The same gauge call shows stars on the player's side and anger on the boss's.
  if (o.starsChanged && playerParam) playerParam->SetSpecialParam(playerStar);
  if (o.angerChanged && bossParam) bossParam->SetSpecialParam(bossAngry);
  if (o.hit && playerParam) playerParam->SetLifeParam(playerLife);
  // The shaking and vibration of a hit are started inside Beams. This works because Resolve sets
  // beams whenever it sets hit.
  if (o.beams) startRoutine(Beams(o.hit));
  if (o.hit) startRoutine(Flash());
}

void OneWeekLastBossWindowController::PlayerTurn() {
  static const char* const kPlayerLines[] = {"Player: ATTACK!", "Player: CHARGE!", "Player: GUARD!"};
  actionLine(backGround ? backGround->gameObject() : gameObject(), kPlayerLines[selectId], playerFontColor, 0);
  // Taken afresh, so that it holds what EnemyTurn has just written back; an older copy would undo
  // the lives and stars of the meeting when it is taken.
  OneWeek::Sides s = sides();
  if (OneWeek::PlayerChargeStep(selectId, s)) se(stockSe.get());
  take(s);
  if (playerParam) playerParam->SetChargeParam(playerCharge);
}

engine::Routine OneWeekLastBossWindowController::Beams(bool hit) {
  auto ring = [this] {
    if (!beam) return;
    engine::GameObject* parent = ObjectRoot ? ObjectRoot->gameObject() : gameObject();
    engine::GameObject* copy = world().instantiateInactive(*beam->gameObject(), parent);
    copy->setActive(true);
  };
  ring();
  // Shaking and vibration go with the first ring only; the second follows half a second later
  // without them.
  if (hit) {
    if (ObjectRoot) ObjectRoot->SetShaking(kShakeSeconds);
    if (auto* game = Game::GameManager::GetInstance()) game->Vibrate(kShakeSeconds, 0, kShakeSeconds);
  }
  co_await engine::WaitSeconds{kBeamGap};
  ring();
}

engine::Routine OneWeekLastBossWindowController::Flash() {
  if (backGround) backGround->color = flashColor;
  co_await engine::WaitSeconds{kFlashSeconds};
  if (backGround) backGround->color = engine::Color::black();
}

engine::Routine OneWeekLastBossWindowController::GameOver() {
  // The last turn's effects get three seconds before the result appears; the report follows one
  // second after it, four in all.
  co_await engine::WaitSeconds{3};
  if (resultText) {
    resultText->color = {0, 0, 1, 1};
    resultText->setText("LOSE...");
  }
  if (resultWindow) resultWindow->gameObject()->setActive(true);
  co_await engine::WaitSeconds{1};
  finish(kLeft);
}

engine::Routine OneWeekLastBossWindowController::GameClear() {
  co_await engine::WaitSeconds{2};
  se(deathSe.get());
  // Given the same five seconds as the wait below, so the blinking ends about when the result
  // comes up.
  if (bossImage) bossImage->SetDeath(5);
  co_await engine::WaitSeconds{5};
  if (resultText) {
    resultText->color = {1, 0, 0, 1};
    resultText->setText("WIN!");
  }
  if (resultWindow) resultWindow->gameObject()->setActive(true);
  co_await engine::WaitSeconds{1};
  if (resultWindow) resultWindow->gameObject()->setActive(false);
  // The score must be stored before RankingReload, which reads the table from the game manager.
  // turnValue is still the winning turn, since battle checks the boss's life before it would call
  // newTurn; a win on turn 30 is placed ahead of a rival's 30.
  if (auto* game = Game::GameManager::GetInstance()) game->SetOneWeekScore(turnValue);
  engine::Log::info("OneWeek score " + std::to_string(turnValue));
  if (rankingWindow) {
    rankingWindow->gameObject()->setActive(true);
    rankingWindow->RankingReload();
  }
  co_await engine::WaitSeconds{5};
  finish(kWon);
}

// The first report stands and later calls do nothing. Without a manager the error is logged and
// the window still goes.
void OneWeekLastBossWindowController::finish(int report) {
  if (reported_) return;
  reported_ = true;
  if (auto* manager = Message::MessageWindowManager::GetInstance()) manager->SetReturnValue(report);
  else engine::Log::error(gameObject()->path() + ": OneWeekLastBossWindowController: no MessageWindowManager to report to");
  // Comes last, after the report, because it takes away the object this component belongs to.
  world().destroy(gameObject());
}

}  // namespace Boss

// The names are plain strings, so renaming a class or method in the code does not change the name
// it is registered under.
PAWPARADE_REGISTER_COMPONENT(Boss::OneWeekLastBossWindowController, "Boss.OneWeekLastBossWindowController");
PAWPARADE_REGISTER_COMPONENT(Boss::OneWeekBossImageController, "Boss.OneWeekBossImageController");
PAWPARADE_REGISTER_COMPONENT(Boss::OneWeekCharactorSpriteAnimation, "Boss.OneWeekCharactorSpriteAnimation");
PAWPARADE_REGISTER_COMPONENT(Boss::OneWeekRanking, "Boss.OneWeekRanking");
// These handlers can be reached by name as well as through the listeners added in awake. Choosing
// the same command twice leaves the same selection, and OnClickStart returns at once when the
// battle is running.
PAWPARADE_REGISTER_METHOD(Boss::OneWeekLastBossWindowController, "OnClickUp", &Boss::OneWeekLastBossWindowController::OnClickUp);
PAWPARADE_REGISTER_METHOD(Boss::OneWeekLastBossWindowController, "OnClickLeft", &Boss::OneWeekLastBossWindowController::OnClickLeft);
PAWPARADE_REGISTER_METHOD(Boss::OneWeekLastBossWindowController, "OnClickDown", &Boss::OneWeekLastBossWindowController::OnClickDown);
PAWPARADE_REGISTER_METHOD(Boss::OneWeekLastBossWindowController, "OnClickStart", &Boss::OneWeekLastBossWindowController::OnClickStart);
PAWPARADE_REGISTER_METHOD(Boss::OneWeekRanking, "RankingReload", &Boss::OneWeekRanking::RankingReload);
