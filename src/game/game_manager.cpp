/*
 * Changes the game's progress and options by fixed rules and runs their per-frame part. awake lets
 * one instance live on and loads the first part of the save; update then follows the input device
 * in use, the vibration timer and, while isStart is set, the play time. The operations check ids
 * or limit amounts, then write fields that other code reads directly. Progress stays in memory
 * until DataSave, but a score that enters the ranking is stored at once.
 */
#include "game/game_manager.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"
#include "engine/input/input.hpp"

namespace Game {

// The table argument is only a word for the log: item 48 is reported as outside 0 … 47, and the
// caller returns before it touches the array.
bool GameManager::inRange(const char* table, int index, int size) const {
  if (index >= 0 && index < size) return true;
  engine::Log::error(std::string(table) + " " + std::to_string(index) + " is outside 0 … " +
                     std::to_string(size - 1) + "; ignored");
  return false;
}

void GameManager::FragSet(int value, bool judge) {
  if (!inRange("flag", value, kFlagCount)) return;
  // Setting a flag to the value it already has earns a warning, but still goes through.
  if (flagID[static_cast<std::size_t>(value)] == judge)
    engine::Log::warning("flag" + std::to_string(value) + (judge ? " is true" : " is false"));
  flagID[static_cast<std::size_t>(value)] = judge;
}

// A negative value takes items away. The count stays in 0 … 999: 995 plus 10 gives 999, and 2
// minus 5 gives 0.
void GameManager::GetItem(int getItemID, int value) {
  if (!inRange("item", getItemID, kItemCount)) return;
  int& count = itemID[static_cast<std::size_t>(getItemID)];
  long long sum = static_cast<long long>(count) + value;  // no overflow on huge amounts
  count = static_cast<int>(std::clamp<long long>(sum, 0, 999));
}

void GameManager::GetAcorn(int getAcornID, bool get) {
  if (!inRange("acorn", getAcornID, kAcornCount)) return;
  if (acornID[static_cast<std::size_t>(getAcornID)] == get)
    engine::Log::warning("acorn" + std::to_string(getAcornID) + (get ? " is true" : " is false"));
  acornID[static_cast<std::size_t>(getAcornID)] = get;
}

void GameManager::JoinAnimal(int joinAnimalID) {
  // Runs from the back so that each id is copied before its place is overwritten; forwards, the id
  // of place 0 would fill the whole line. The newcomer takes place 1, place 0 keeps its id and the
  // last one drops off.
  for (int p = kLineLength - 1; p >= 1; --p)
    animalID[static_cast<std::size_t>(p)] = animalID[static_cast<std::size_t>(p - 1)];
  animalID[1] = joinAnimalID;
}

// Counts places, so an id that stands in the line twice counts twice. Id 0, which DataReset writes
// to empty the line, and id 100 are left out.
int GameManager::animalCount() const {
  return static_cast<int>(std::count_if(animalID.begin(), animalID.end(), [](int id) { return id >= 1 && id <= 99; }));
}

int GameManager::animalJoined(int id) const {
  return static_cast<int>(std::count(animalID.begin(), animalID.end(), id));
}

void GameManager::SetBacklog(const std::string& setMessage, int faceID) {
  for (int i = kBackLogLength - 1; i >= 1; --i) {
    backLog[static_cast<std::size_t>(i)] = backLog[static_cast<std::size_t>(i - 1)];
    backLogFaceID[static_cast<std::size_t>(i)] = backLogFaceID[static_cast<std::size_t>(i - 1)];
  }
  backLog[0] = setMessage;
  backLogFaceID[0] = faceID;
}

void GameManager::GetWeight(float value) {
  weightValue += value;
  if (weightValue <= 0) weightValue = 0;
}

void GameManager::GetWater(int value) {
  waterValue += value;
  if (waterValue > 99) waterValue = 99;
}

void GameManager::SetOneWeekScore(int newScore) {
  for (int i = 0; i < kRankingLength; ++i) {
    // The new score goes in front of the first that is equal or worse, and the tenth drops out: 20
    // put into 12, 20, 31 gives 12, 20, 20, 31. A score above all ten is not kept. DecodeScores
    // refuses a table with a score below 1, so none may be passed in.
    if (oneWeekScore[static_cast<std::size_t>(i)] >= newScore) {
      for (int k = kRankingLength - 1; k > i; --k)
        oneWeekScore[static_cast<std::size_t>(k)] = oneWeekScore[static_cast<std::size_t>(k - 1)];
      oneWeekScore[static_cast<std::size_t>(i)] = newScore;
      SaveOneWeekScore();
      return;
    }
  }
}

void GameManager::SetGameOver() {
  if (gameOverNumber < kMaxGameOvers) ++gameOverNumber;
}

void GameManager::CameraTargetPosSet(engine::Vector3 pos, bool isHuman) {
  cameraTargetPos = pos;
  if (isHuman) humanPos = pos;
}

void GameManager::FollowerPosSet(int id, engine::Vector2 pos) {
  if (!inRange("follower place", id, kLineLength)) return;
  animalPos[static_cast<std::size_t>(id)] = pos;
}

void GameManager::Vibrate(float time, float /*low*/, float /*high*/) {
  if (!vibrationOn) return;
  vibrationTime += time;
  vibrationStart = true;
  vibrateDevice();
}

void GameManager::SetShaking(float shaking, bool toVibrate) {
  if (toVibrate) Vibrate(1.0f, 0, 0);
  cameraShaking = shaking;
}

void GameManager::VolumeSet(bool seCheck, float volume) {
  (seCheck ? seVolume : bgmVolume) = engine::clamp01(volume);
}

void GameManager::PlatformCheck() {
  const engine::Input* in = world().service<engine::Input>();
  if (!in) return;
  using engine::Key;
  static constexpr int kPadButtons[] = {1, 17, 0, 16, 2, 18, 3, 19, 9, 7};
  static constexpr Key kKeys[] = {Key::RightShift, Key::LeftShift, Key::Backspace,    Key::X,         Key::KeypadEnter,
                                  Key::Return,     Key::Z,         Key::V,            Key::C,         Key::RightControl,
                                  Key::W,          Key::A,         Key::S,            Key::D,         Key::DownArrow,
                                  Key::UpArrow,    Key::LeftArrow, Key::RightArrow};
  bool pad = std::any_of(std::begin(kPadButtons), std::end(kPadButtons), [&](int b) { return in->getPadButton(b); });
  bool key = std::any_of(std::begin(kKeys), std::end(kKeys), [&](Key k) { return in->getKey(k); });
  // Keys and buttons the player bound to an action count too (a select rebound to Space).
  auto held = [&](const std::optional<engine::Control>& c) {
    if (!c) return;
    if (c->kind == engine::Control::Kind::Key && in->getKey(static_cast<Key>(c->index))) key = true;
    if (c->kind == engine::Control::Kind::PadButton && in->getPadButton(c->index)) pad = true;
  };
  for (const engine::ActionBinding& a : in->bindings().actions)
    for (const engine::Binding& b : a.bindings) {
      held(b.control);
      held(b.up), held(b.down), held(b.left), held(b.right);
    }
  bool mouse = in->getMouseButton(0);
  // Here 0 stands for the keyboard, 1 for the mouse and 2 for the pad. The current device's own
  // input causes no switch. When both others are held, the order of the tests decides: from 2 the
  // keyboard beats the mouse, from 0 the pad does.
  switch (platformId) {
    case 2:
      if (key) platformId = 0;
      else if (mouse) platformId = 1;
      break;
    case 1:
      if (pad) platformId = 2;
      if (key) platformId = 0;  // the keyboard wins when both are held
      break;
    case 0:
      if (pad) platformId = 2;
      else if (mouse) platformId = 1;
      break;
    default: break;
  }
}

void GameManager::awake() {
  // Must come first: a duplicate has asked for its own removal here and leaves without loading the
  // save.
  if (!DuplicateCheck()) return;
  world().setTargetFrameRate(60);
  DataLoadAwake();
  cameraTargetPos = playerSavePos;
  humanPos = playerSavePos;
}

void GameManager::start() { platformId = 1; }

void GameManager::update() {
  PlatformCheck();
  float dt = world().time().deltaTime;
  // The flag falls in a frame after the time has run out, not in the same one.
  if (vibrationTime > 0) vibrationTime -= dt;
  else if (vibrationStart) vibrationStart = false;
  if (isStart) playClock_.advance(playTime, dt, kMaxPlayTime);
}

}  // namespace Game

PAWPARADE_REGISTER_COMPONENT(Game::GameManager, "Game.GameManager");

namespace {
// Every property in the runner's dump, by its name.
const bool kDumped = [] {
  engine::StateDump::add("GameManager", [](engine::World& world) {
    nlohmann::ordered_json out = nullptr;
    // Searches instead of calling GetInstance, which could create a manager just for the dump;
    // with none found the entry is null.
    if (auto* game = world.findObjectOfType<Game::GameManager>(true))
      out = nlohmann::ordered_json::parse(engine::fieldsToJson(*game).dump());
    return out;
  });
  return true;
}();
}  // namespace
