/*
 * Runs a claw game in which the player also types a sequence of letters to keep up `motivation`,
 * the value that sets the claw's grip and its rising speed. Each frame, update handles the quit
 * panel, then letters, clock, motivation, arms and claw, in that order; the slower steps are
 * routines that set flags for update to read. A vegetable entering the goal calls SetOder, which
 * counts down the order and moves through three stages. Clearing the last stage, running out of
 * time and quitting all meet in report, which hands over the first result and destroys the window.
 * Small components for the vegetables, the flying spirits and a fixed marker follow the
 * controller.
 */
#include "minigames/crane/crane_game_controller.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui/methods.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "input/pointer_area.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace MiniGame {
namespace {
constexpr float kStartWait = 2.5f;
constexpr float kDropSeconds = 3.0f;
// Seconds between the end of the timed drop and the arms starting to close; kCatchHold is then how
// long they close before the claw rises.
constexpr float kCatchDelay = 0.5f;
constexpr float kCatchHold = 1.0f;
constexpr float kEndWait = 3.0f;
constexpr float kStageWait = 1.0f;
// Seconds of holding select that quit the game. The gauge fills by half per second, so it is full
// at this same point.
constexpr float kQuitHold = 2.0f;
// Motivation gained per accepted letter by key; the stick earns half. A full round of ten letters
// gives 0.75 by key or 0.375 by stick, before the steady drain.
constexpr float kKeyStep = 0.075f;
constexpr float kStickStep = 0.0375f;
// Motivation at or under this no longer drains. A claw with none would get a rising speed of 0 and
// not come home.
constexpr float kMotivationFloor = 0.01f;
constexpr float kArmSpeed = 100;
constexpr float kDropRadius = 64;   // screen pixels round the drop button
constexpr float kMoveRadius = 128;  // and round the move buttons

struct LetterKey {
  char letter;
  engine::Key key;
  // The direction in which the stick stands in for this letter.
  bool up;
};
// The directions alternate, also from the last letter back to the first, so a stick player has to
// swing up and down and cannot hold one side.
constexpr std::array<LetterKey, CraneGameController::kLetters> kSequence{{
    {'Y', engine::Key::Y, true},
    {'O', engine::Key::O, false},
    {'U', engine::Key::U, true},
    {'C', engine::Key::C, false},
    {'A', engine::Key::A, true},
    {'N', engine::Key::N, false},
    {'D', engine::Key::D, true},
    {'O', engine::Key::O, false},
    {'I', engine::Key::I, true},
    {'T', engine::Key::T, false},
}};
// Nine keys for ten letters, because O occurs twice in the sequence.
constexpr std::array<engine::Key, 9> kLetterKeys{engine::Key::Y, engine::Key::O, engine::Key::U,
                                                 engine::Key::C, engine::Key::A, engine::Key::N,
                                                 engine::Key::D, engine::Key::I, engine::Key::T};

Audio::AudioManager* audio() { return Audio::AudioManager::GetInstance(); }
InputMng::InputManager* controller() { return InputMng::InputManager::GetInstance(); }

void show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void play(const engine::Ref<engine::Animator>& a, const char* state, float speed) {
  if (!a) return;
  a->speed = speed;
  a->play(state);
}

// Works in screen pixels, so the button's position is projected through its camera before it is
// compared with the mouse. A missing button is infinitely far away and so lies outside every
// radius.
float screenDistance(const engine::Input& in, const engine::Ref<engine::Button>& button) {
  if (!button) return INFINITY;
  engine::Camera* camera = InputMng::cameraFor(button->gameObject());
  engine::Vector3 c = InputMng::toScreen(camera, button->transform().position());
  engine::Vector2 p = in.mousePosition();
  return std::hypot(p.x - c.x, p.y - c.y);
}
}  // namespace

// Wraps any id into 0..9, negative ones too: -1 gives -1, then 9, then 9, which is the final T. A
// plain remainder would leave a negative index.
char CraneGameController::Letter(int id) { return kSequence[static_cast<std::size_t>(((id % 10) + 10) % 10)].letter; }
bool CraneGameController::LetterIsUp(int id) { return kSequence[static_cast<std::size_t>(((id % 10) + 10) % 10)].up; }

// ---- creation

void CraneGameController::checkSettings() {
  // Without its bodies the claw cannot play: say which is missing once, and the window still runs
  // its clock so the scene that opened it gets its answer.
  const std::string where = gameObject()->path() + ": MiniGame.CraneGameController.";
  auto need = [&](bool ok, const char* field) {
    if (!ok) engine::Log::error(where + field + " is not set");
  };
  need(static_cast<bool>(SlothRigid), "SlothRigid");
  need(static_cast<bool>(LArmRigid), "LArmRigid");
  need(static_cast<bool>(RArmRigid), "RArmRigid");
  need(static_cast<bool>(LArm), "LArm");
  need(static_cast<bool>(RArm), "RArm");
  for (int k = 0; k < kKinds; ++k) {
    // One negative entry in a kind is enough to run the clamp on that kind in all three stages;
    // good values pass through unchanged.
    if (stage0[k] < 0 || stage1[k] < 0 || stage2[k] < 0) {
      engine::Log::error(where + "stage orders must not be below 0; taken as 0");
      stage0[k] = std::max(0, stage0[k]);
      stage1[k] = std::max(0, stage1[k]);
      stage2[k] = std::max(0, stage2[k]);
    }
  }
  // Written as a negation so that NaN, which fails every comparison, is caught as well; isfinite
  // catches infinity.
  if (!(timer >= 0) || !std::isfinite(timer)) {
    engine::Log::error(where + "timer must be 0 or more; 150 is used");
    timer = 150;
  }
}

// Guarded against a second run, which would add the button listeners twice and take the claw's
// current place as its home. checkSettings comes first so that the order copied from stage0 is
// already corrected.
void CraneGameController::awake() {
  if (set_) return;
  set_ = true;
  checkSettings();
  oder = stage0;
  refreshOrder();
  if (Dbutton) Dbutton->onClick.addListener([this] { OnClickD(); });
  if (yesButton) yesButton->onClick.addListener([this] { OnClickYes(); });
  if (noButton) noButton->onClick.addListener([this] { OnClickNo(); });
  originPos = clawPosition();
  if (originPosObj) originPosObj->transform().setPosition(originPos);
  // Remembers where the marker was put, so that update can tell when something else has moved it
  // and take the new place as home.
  originMarker_ = originPos;
  if (oderAnima) oderAnima->speed = 0;
  show(EndCheck, false);
  show(HukidasiAi, false);
  show(HukidasiKi, false);
  if (quitGauge) quitGauge->fillAmount = 0;
  if (gauge) gauge->fillAmount = std::clamp(motivation, 0.0f, 1.0f);
  showTime();
}

// The count-in starts once every part of the window has woken: the banners' animators play their
// own default state as they wake, which would hide a banner started before.
void CraneGameController::start() { StartGame(); }

// isStart stays false during the count-in, which is what holds back the clock, the letters and the
// player's control of the claw.
void CraneGameController::StartGame() {
  if (isStart) return;
  if (oderAnima) oderAnima->speed = 1;
  play(startAnima, "StartMove", 1);
  startRoutine(StartWait());
}

// The jingle covers the 2.5 s count-in. Setting isStart afterwards lets update begin play on its
// next pass.
engine::Routine CraneGameController::StartWait() {
  if (auto* a = audio()) a->BgmPlay(jingle.get());
  co_await engine::WaitSeconds{kStartWait};
  isStart = true;
  if (auto* a = audio()) {
    a->SePlay(don.get(), 1, 0);
    a->BgmPlay(music.get());
  }
}

// ---- the order and the clock on the panel

void CraneGameController::refreshOrder() {
  for (int k = 0; k < kKinds; ++k) {
    engine::Text* label = vegitext[static_cast<std::size_t>(k)].get();
    if (!label) continue;
    const int left = oder[static_cast<std::size_t>(k)];
    // A kind that is finished, or that the stage does not ask for, has its label hidden.
    label->gameObject()->setActive(left > 0);
    label->setText("x" + std::to_string(left));
  }
}

void CraneGameController::showTime() {
  if (!timeNumber) return;
  // The digits are remade only when the tenths change: remaking them is a handful of objects.
  const auto tenths = static_cast<long long>(std::trunc(timer * 10));
  if (tenths == shownTime_) return;
  shownTime_ = tenths;
  // The clock is passed in tenths of a second: 12.5 s goes in as 125.
  timeNumber->CreateNum(timer * 10);
}

// ---- every frame

void CraneGameController::update() {
  // The window has given its answer and is being destroyed, so nothing more may change.
  if (reported_) return;
  const float dt = world().time().deltaTime;
  hints();
  // Comes before the start and end checks, so the panel also works during the count-in and the end
  // banner. True means the game has just quit, and the rest of the frame is skipped.
  if (quitPanel(dt)) return;
  if (originPosObj) {
    engine::Vector3 marker = originPosObj->transform().position();
    // An exact comparison is right here, because it is made against the very value read last time
    // and not against a computed one.
    if (marker.x != originMarker_.x || marker.y != originMarker_.y || marker.z != originMarker_.z) {
      originMarker_ = marker;
      originPos = marker;
    }
  }
  if (!isStart || isGameSet) {
    clawVelocity({0, riseToHome()});
    return;
  }
  // An open panel halts the claw and skips letters, clock and motivation, so looking at it costs
  // no play time.
  if (isEndCheck) {
    clawVelocity({0, 0});
    return;
  }
  letters();
  clock(dt);
  if (isGameSet) {
    // The clock ran out this frame: the claw goes on up to its home height as the banner shows.
    clawVelocity({0, riseToHome()});
    return;
  }
  // Runs before arms and claw so that both use this frame's motivation.
  motivationTick(dt);
  arms();
  claw(dt);
}

// Chooses between two hint pictures. A held pointer or a platformId above 1 wins over the letter
// keys. With platformId 1 and no input neither branch applies, and the last picture stays.
void CraneGameController::hints() {
  const engine::Input* in = world().service<engine::Input>();
  auto* game = Game::GameManager::GetInstance();
  const int platform = game ? game->platformId : 0;
  const bool pointer = in && in->getMouseButton(0);
  if (pointer || platform > 1) {
    show(pressImage, false);
    show(rotateImage, true);
    return;
  }
  bool letterHeld = false;
  if (in)
    for (engine::Key k : kLetterKeys) letterHeld = letterHeld || in->getKey(k);
  if (letterHeld || platform == 0) {
    show(pressImage, true);
    show(rotateImage, false);
  }
}

// Attack toggles the panel, and holding select while it is open quits. Presses are ignored while X
// or Z is held, for attack and select respectively. Returns true just when the game has quit.
bool CraneGameController::quitPanel(float dt) {
  const engine::Input* in = world().service<engine::Input>();
  InputMng::InputManager* input = controller();
  if (input && input->onAttackButtonDown() && !(in && in->getKey(engine::Key::X))) {
    OnClickEnd();
    return false;
  }
  if (!isEndCheck) return false;
  if (input && input->onSelectButton() && !(in && in->getKey(engine::Key::Z))) {
    quitCounter += dt;
  } else {
    // Letting go drains the counter as fast as holding filled it: 1.5 s held and 0.5 s released
    // leaves 1.0, a gauge half full.
    quitCounter = std::max(0.0f, quitCounter - dt);
  }
  if (quitGauge) quitGauge->fillAmount = std::clamp(quitCounter * 0.5f, 0.0f, 1.0f);
  if (quitCounter > kQuitHold) {
    quit();
    return true;
  }
  return false;
}

// Tests whether the key is held, not newly pressed. Neighbouring letters differ, so one held key
// earns a single step and then waits for the next letter. The stick is read just when the wanted
// key is not down.
void CraneGameController::letters() {
  const engine::Input* in = world().service<engine::Input>();
  const auto& next = kSequence[static_cast<std::size_t>(std::clamp(pressKeyID, 0, kLetters - 1))];
  if (pressButtonText) pressButtonText->setText(std::string(1, next.letter));
  float gain = 0;
  if (in && in->getKey(next.key)) {
    gain = kKeyStep;
  } else if (InputMng::InputManager* input = controller()) {
    const float y = input->ControllPad().y;
    if (next.up ? y > 0.5f : y < -0.5f) gain = kStickStep;
  }
  if (gain <= 0) return;
  if (tamashii) {
    if (engine::GameObject* spirit = world().instantiateInactive(*tamashii, gameObject())) spirit->setActive(true);
  }
  if (auto* a = audio()) a->SePlay(stock.get(), 1, 0);
  // The limit is tested before adding, so motivation can pass 1 a little: 0.99 becomes 1.065 by
  // key. The gauge is clamped, but the arm and rising speeds use the raw value.
  if (motivation < 1) motivation += gain;
  pressKeyID = (std::clamp(pressKeyID, 0, kLetters - 1) + 1) % kLetters;
}

// When less than one frame is left the clock is set to exactly 0 and the game ends: with 0.01 s
// left and a frame of 0.016 s, the display shows 0 and not a negative time.
void CraneGameController::clock(float dt) {
  if (timer - dt >= 0) {
    timer -= dt;
  } else {
    timer = 0;
    isGameSet = true;
    play(endAnima, "StartMove", 1);
    startRoutine(EndWait(false));
  }
  showTime();
}

// Drains by antiMotivation per second while above the floor. The last step may land slightly under
// the floor, where the value then rests. The two bubbles appear at 0.1 and below and at 0.9 and
// above.
void CraneGameController::motivationTick(float dt) {
  if (motivation > kMotivationFloor) motivation -= antiMotivation * dt;
  if (gauge) gauge->fillAmount = std::clamp(motivation, 0.0f, 1.0f);
  show(HukidasiAi, motivation <= 0.1f);
  show(HukidasiKi, motivation >= 0.9f);
}

// isCatch stays set until the claw is home, so the grip keeps following motivation during the rise
// and return: at 0.5 the arms close at speed 50, half of what they open with.
void CraneGameController::arms() {
  engine::HingeJoint2D* l = LArm.get();
  engine::HingeJoint2D* r = RArm.get();
  if (isCatch) {
    // The arms close as hard as the claw is keen: the speed follows motivation, the torque stays.
    if (l) l->motor.motorSpeed = -kArmSpeed * motivation;
    if (r) r->motor.motorSpeed = kArmSpeed * motivation;
    return;
  }
  if (l) l->motor.motorSpeed = kArmSpeed;
  if (r) r->motor.motorSpeed = -kArmSpeed;
}

// The first body stands for the whole claw. Without it the position is the origin both here and in
// awake, so the claw counts as being at home.
engine::Vector3 CraneGameController::clawPosition() const {
  if (const engine::Rigidbody2D* b = SlothRigid.get()) return b->transform().position();
  return {};
}

// Upward speed while below home, otherwise 0. It is combined with sideways movement, so a claw
// that has sagged climbs back while it is being steered.
float CraneGameController::riseToHome() const { return clawPosition().y < originPos.y ? moveSpeed : 0; }

// Body and both arms get the same velocity so that they travel as one; the joints' motors add the
// movement of the arms.
void CraneGameController::clawVelocity(engine::Vector2 v) {
  for (const auto* body : {&SlothRigid, &LArmRigid, &RArmRigid})
    if (engine::Rigidbody2D* b = body->get()) b->setVelocity(v);
}

// A drop runs through isDown, isCatch, isUp and isReturn, and the earlier flags stay set until the
// claw is home. The phases are therefore tested from the latest back; testing isDown first would
// keep the claw sinking for good.
void CraneGameController::claw(float dt) {
  const engine::Vector3 p = clawPosition();
  if (isReturn) {
    // The return goes to the right, so home must lie at the right end of the claw's travel.
    // Arriving clears all the flags together and makes the next drop possible.
    if (p.x >= originPos.x) {
      clawVelocity({0, 0});
      isReturn = isDown = isCatch = isUp = false;
      downTimer = 0;
    } else {
      clawVelocity({moveSpeed, riseToHome()});
    }
    return;
  }
  if (isUp) {
    if (p.y >= originPos.y) {
      clawVelocity({0, 0});
      isReturn = true;
    } else {
      clawVelocity({0, moveSpeed * motivation});  // a tired claw rises slowly
    }
    return;
  }
  if (isDown) {
    clawVelocity({0, -downSpeed});
    // The downward speed continues after the 3 s, through the closing of the arms, until
    // CatchTimer sets isUp. isCatchTimer keeps later frames from starting that routine again.
    if (downTimer < kDropSeconds) {
      downTimer += dt;
    } else if (!isCatchTimer) {
      isCatchTimer = true;
      startRoutine(CatchTimer());
    }
    return;
  }
  downTimer = 0;
  const engine::Input* in = world().service<engine::Input>();
  const float rise = riseToHome();
  // A held pointer takes over completely: the pad and the Enter keys are not read in that frame.
  // The drop button is tested first, so it wins where its circle overlaps a move button's.
  if (in && in->getMouseButton(0)) {
    if (!isCatch && screenDistance(*in, Dbutton) <= kDropRadius) {
      OnClickD();
    } else if (screenDistance(*in, Lbutton) <= kMoveRadius) {
      clawVelocity({-moveSpeed, rise});
    } else if (screenDistance(*in, Rbutton) <= kMoveRadius) {
      clawVelocity({moveSpeed, rise});
    } else {
      clawVelocity({0, rise});
    }
    return;
  }
  InputMng::InputManager* input = controller();
  const bool enter = in && (in->getKey(engine::Key::Return) || in->getKey(engine::Key::KeypadEnter));
  if (enter || (input && input->onSelectButtonDown())) {
    if (Dbutton) Dbutton->select();
    OnClickD();
    return;
  }
  const float x = input ? input->ControllPad().x : 0;
  // A and D are also letters of the sequence. While either is held the sideways axis is ignored,
  // so typing does not push the claw around.
  const bool adHeld = in && (in->getKey(engine::Key::A) || in->getKey(engine::Key::D));
  if (!adHeld && x < -0.5f) {
    if (Lbutton) Lbutton->select();
    // The speed follows the stick beyond the threshold: x = -0.6 moves left at 0.6 of moveSpeed.
    clawVelocity({x * moveSpeed, rise});
  } else if (!adHeld && x > 0.5f) {
    if (Rbutton) Rbutton->select();
    clawVelocity({x * moveSpeed, rise});
  } else {
    clawVelocity({0, rise});
  }
}

// Closes the arms, gives them a second to grip and then starts the rise. No wait separates the
// last two lines, so claw cannot see the timer cleared without isUp being set, which would start a
// second catch.
engine::Routine CraneGameController::CatchTimer() {
  co_await engine::WaitSeconds{kCatchDelay};
  isCatch = true;
  co_await engine::WaitSeconds{kCatchHold};
  isUp = true;
  isCatchTimer = false;
}

// ---- buttons

void CraneGameController::OnClickD() {
  // A drop only from the top of a running game: a click that lands while the panel is open,
  // before the start or after the end would otherwise start a drop nobody sees coming.
  if (reported_ || !isStart || isGameSet || isEndCheck) return;
  // isDown lasts until the claw is home again, so this also refuses a new drop during the rise and
  // the return.
  if (isDown || credit <= 0) return;
  clawVelocity({0, -downSpeed});
  isDown = true;
  if (auto* a = audio()) a->SePlay(set.get(), 1, 0);
}

// Opening and closing share this code so that prompts, panel and isEndCheck agree. Closing empties
// the hold counter, so a half-filled gauge does not carry over to the next opening.
void CraneGameController::setPanel(bool open) {
  isEndCheck = open;
  if (InputMng::InputManager* input = controller()) {
    input->SetSelectButtonText(open ? MasterData::GetText("button17") : "");
    input->SetAttackButtonText(open ? MasterData::GetText("button18") : MasterData::GetText("button29"));
  }
  show(EndCheck, open);
  if (!open) {
    quitCounter = 0;
    if (quitGauge) quitGauge->fillAmount = 0;
  }
  if (auto* a = audio()) a->SePlay("Cancel", 1, 0);
}

// A toggle, unlike OnClickNo, which does nothing unless the panel is open.
void CraneGameController::OnClickEnd() {
  if (reported_) return;
  setPanel(!isEndCheck);
}

void CraneGameController::OnClickNo() {
  if (reported_ || !isEndCheck) return;
  setPanel(false);
}

void CraneGameController::OnClickYes() {
  if (reported_ || !isEndCheck) return;
  quit();
}

void CraneGameController::quit() {
  if (auto* a = audio()) a->BgmStop(1);
  report(1, 3);
  if (auto* a = audio()) a->SePlay("Cancel", 1, 0);
}

// The first result wins, so an end banner still waiting cannot replace a quit. The pairs of item
// and value are 10 and 1 for a cleared game, 5 and 2 for time running out, 1 and 3 for quitting.
void CraneGameController::report(int item, int value) {
  if (reported_) return;
  reported_ = true;
  if (auto* m = Message::MessageWindowManager::GetInstance()) {
    m->SetGetItemValue(item);
    m->SetReturnValue(value);
  }
  world().destroy(gameObject());
}

// Restores the first stage, its order and five credits. Clearing isStart makes update idle and
// lets StartGame run again; the clock and motivation keep their values.
void CraneGameController::ResetGame() {
  if (auto* a = audio()) a->BgmStop(1);
  isStart = isDown = isCatch = isUp = false;
  stageNum = 0;
  credit = 5;
  oder = stage0;
  stageClearing_ = false;
  refreshOrder();
  play(oderAnima, "OderMove", 0);
  show(stageObj[0], true);
  show(stageObj[1], false);
  show(stageObj[2], false);
}

// ---- scoring and stages

void CraneGameController::SetOder(int vagitableID) {
  // The sound comes before the checks, so it is heard even for a vegetable that does not count.
  if (auto* a = audio()) a->SePlay(get.get(), 1, 0);
  if (vagitableID < 0 || vagitableID >= kKinds) {
    engine::Log::error(gameObject()->path() + ": MiniGame.CraneGameController.SetOder: vegetable kind " +
                       std::to_string(vagitableID) + " is not 0 … 2");
    return;
  }
  // A vegetable that lands after the end (the claw may still carry one) counts for nothing.
  if (isGameSet || reported_) return;
  int& left = oder[static_cast<std::size_t>(vagitableID)];
  // A kind that is already complete stays at 0, so surplus vegetables neither go negative nor make
  // up for another kind.
  if (left > 0) --left;
  refreshOrder();
  // Only once per stage: a spare vegetable arriving in the second before the next stage must not
  // skip that stage.
  if (!stageClearing_ && oder[0] <= 0 && oder[1] <= 0 && oder[2] <= 0) {
    stageClearing_ = true;
    startRoutine(NextStageWait());
  }
}

// Leaves a second between the last vegetable and the stage change; nextStage then checks whether
// the game ended in the meantime.
engine::Routine CraneGameController::NextStageWait() {
  co_await engine::WaitSeconds{kStageWait};
  nextStage();
}

// stageNum counts cleared stages. Clearing the first makes it 1, hides stageObj[0], shows
// stageObj[1] and loads stage1; the third clear makes it 3 and falls through to the ending.
void CraneGameController::nextStage() {
  if (isGameSet || reported_) return;
  stageNum += 1;
  if (stageNum == 1 || stageNum == 2) {
    show(stageObj[static_cast<std::size_t>(stageNum - 1)], false);
    show(stageObj[static_cast<std::size_t>(stageNum)], true);
    oder = stageNum == 1 ? stage1 : stage2;
    // The new order counts from now; only its display waits for the card.
    stageClearing_ = false;
    if (oder[0] <= 0 && oder[1] <= 0 && oder[2] <= 0) {
      stageClearing_ = true;  // an empty order is cleared at once
      startRoutine(NextStageWait());
    }
    startRoutine(StartNextStageWait());
    play(oderAnima, "OderClose", 1);
    return;
  }
  // Set before the final wait so that the clock stops and cannot also end the game as a timeout.
  isGameSet = true;
  play(endAnima, "StartMove", 1);
  startRoutine(EndWait(true));
}

// Holds the label update back for a second, so the old numbers stay visible while the order card
// plays "OderClose".
engine::Routine CraneGameController::StartNextStageWait() {
  co_await engine::WaitSeconds{kStageWait};
  refreshOrder();
}

// The banner gets 3 s before the window closes. `complete` tells a cleared game from a timeout.
engine::Routine CraneGameController::EndWait(bool complete) {
  co_await engine::WaitSeconds{kEndWait};
  if (auto* a = audio()) a->BgmStop(1);
  if (complete) report(10, 1);
  else report(5, 2);
}

// ---- a vegetable

void VegitableController::awake() {
  // A second run would record wherever the vegetable is by then as its origin. The body's own
  // gravity is switched off because update applies a pull instead, and both together would add up.
  if (awoke_) return;
  awoke_ = true;
  originPos = transform().position();
  if (auto* body = gameObject()->getComponent<engine::Rigidbody2D>()) body->gravityScale = 0;
}

// The force is gravity times mass, so heavy and light vegetables fall alike: mass 2 and a pull of
// -10 give a force of -20 and again an acceleration of -10.
void VegitableController::update() {
  // Its own pull, so it falls in a scene whose physics has none. A vegetable at rest is left
  // asleep (a push would wake it every frame); anything that moves against it wakes it again.
  if (auto* body = gameObject()->getComponent<engine::Rigidbody2D>())
    if (body->bodyType == engine::RigidbodyType2D::Dynamic && body->isAwake())
      body->addForce({gravity.x * body->mass, gravity.y * body->mass}, engine::ForceMode2D::Force);
}

// `get` makes a vegetable count once, even if it leaves the goal and enters again before GetWait
// hides it.
void VegitableController::onTriggerEnter2D(engine::Collider2D& other) {
  if (get || other.gameObject()->tag() != "MiniGameGoal") return;
  get = true;
  if (particle) particle->setActive(true);
  if (CraneGameController* c = crane.get()) c->SetOder(vegitableID);
  else engine::Log::error(gameObject()->path() + ": MiniGame.VegitableController.crane is not set");
  startRoutine(GetWait());
}

// The two seconds leave the particle effect time to be seen before the object is switched off.
engine::Routine VegitableController::GetWait() {
  co_await engine::WaitSeconds{2.0f};
  gameObject()->setActive(false);
}

// The difference of two random numbers favours places near the origin: 0.2 and 0.7 shift x by 15,
// while equal numbers shift it by 0. Height and depth are restored exactly.
void VegitableController::ResetPos() {
  const float r1 = world().random().value();
  const float r2 = world().random().value();
  transform().setPosition({originPos.x + 30 * (r2 - r1), originPos.y, originPos.z});
}

// ---- a spirit flying to the gauge

void TamashiiController::update() {
  // Without a target the spirit stays where it is and is not removed here.
  engine::Transform* target = targetPos.get();
  if (!target) return;
  const float dt = world().time().deltaTime;
  engine::Vector3 p = transform().position();
  const engine::Vector3 t = target->position();
  // Covers a share of the remaining distance per frame, so the spirit slows as it nears: 100 units
  // away with a frame of 0.02 s, it moves 4. It would creep at the end, hence the removal within
  // 16 units.
  p.x += 2 * (t.x - p.x) * dt;
  p.y += 2 * (t.y - p.y) * dt;
  transform().setPosition(p);
  if (std::hypot(t.x - p.x, t.y - p.y) < 16) world().destroy(gameObject());
}

// ---- a marker that stays where it was made

void OriginPositionSet::awake() {
  // The place is recorded once; a repeated awake must not replace it with a later position.
  if (recorded_) return;
  recorded_ = true;
  pos = transform().position();
}

// Puts the recorded world position back after the frame's updates, undoing a shift caused by a
// moving parent or by other code.
void OriginPositionSet::lateUpdate() { transform().setPosition(pos); }

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::CraneGameController, "MiniGame.CraneGameController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::VegitableController, "MiniGame.VegitableController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::TamashiiController, "MiniGame.TamashiiController");
PAWPARADE_REGISTER_COMPONENT(MiniGame::OriginPositionSet, "MiniGame.OriginPositionSet");
PAWPARADE_REGISTER_METHOD(MiniGame::CraneGameController, "OnClickD", &MiniGame::CraneGameController::OnClickD);
PAWPARADE_REGISTER_METHOD(MiniGame::CraneGameController, "OnClickYes", &MiniGame::CraneGameController::OnClickYes);
PAWPARADE_REGISTER_METHOD(MiniGame::CraneGameController, "OnClickNo", &MiniGame::CraneGameController::OnClickNo);
PAWPARADE_REGISTER_METHOD(MiniGame::CraneGameController, "OnClickEnd", &MiniGame::CraneGameController::OnClickEnd);
PAWPARADE_REGISTER_METHOD(MiniGame::CraneGameController, "ResetGame", &MiniGame::CraneGameController::ResetGame);
