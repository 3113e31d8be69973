/*
 * Passes calls from the rest of the game on to the player, keeps the following animals as children
 * of FollowerRoot, re-enables the map sections and hands out eggs on a timer. Player calls go
 * through livePlayer, so with no player set they cost a log line and are dropped. Followers come
 * from the game manager's animalID table, where the index is the place in line and the value picks
 * the template. PlayerMove also feeds the head of that line.
 */
#include "map/map_manager.hpp"

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/state_dump.hpp"
#include "game/game_manager.hpp"
#include "map/field_windows.hpp"
#include "map/follower_controller.hpp"
#include "map/human_controller.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/bee/bee_fight.hpp"

namespace Map {
namespace {

constexpr int kEggItem = 10;
constexpr int kEggFlag = 129;
// Seconds from one egg to the next; the wait before the first is whatever eggTimer starts with.
constexpr float kEggInterval = 300;
// The same z the player gets when PlayerMove places it at once.
constexpr float kFollowerDepth = 200;

// Puts the id in place of each "{0}": "Animals/{0}/PlayerParent" with 7 gives
// "Animals/7/PlayerParent". The search resumes behind the inserted digits, and a pattern without
// the mark comes back unchanged.
std::string withId(std::string pattern, int id) {
  const std::string number = std::to_string(id);
  for (std::size_t at = pattern.find("{0}"); at != std::string::npos; at = pattern.find("{0}", at + number.size()))
    pattern.replace(at, 3, number);
  return pattern;
}

using detail::windowOpen;

}  // namespace

void MapManager::awake() {
  // An instance that fails this check must not move the player or the head of the line.
  if (!DuplicateCheck()) return;
  PlayerMove(Game::GameManager::GetInstance()->playerSavePos, 0);
}

HumanController* MapManager::livePlayer(const char* operation) const {
  if (!player) engine::Log::error(gameObject()->path() + ": MapManager." + operation + ": the player is not set");
  return player.get();
}

void MapManager::PlayerMove(engine::Vector3 pos, float time) {
  if (auto* p = livePlayer("PlayerMove")) p->PlayerMove(pos, time);
  // The line's place 0 moves at once, even for a walk, so the first follower heads there.
  Game::GameManager::GetInstance()->FollowerPosSet(0, {pos.x, pos.y});
}

void MapManager::PlayerAnimation(const std::string& name, float seconds) {
  engine::Log::debug("PlayerAnimation " + name + ":" + engine::formatNumber(seconds));
  if (auto* p = livePlayer("PlayerAnimation")) p->PlayerAnimation(name, seconds);
}

void MapManager::RestGameOver() {
  if (auto* p = livePlayer("RestGameOver")) p->RestGameOver();
}
void MapManager::OpenHukidashi(const std::string& serifu) {
  if (auto* p = livePlayer("OpenHukidashi")) p->OpenHukidashi(serifu);
}
void MapManager::GetAcorn() {
  if (auto* p = livePlayer("GetAcorn")) p->GetAcorn();
}
void MapManager::GetEgg() {
  if (auto* p = livePlayer("GetEgg")) p->GetEgg();
}

// Hidden followers are included; children without a PlayerController are left out.
std::vector<PlayerController*> MapManager::followers() const {
  std::vector<PlayerController*> out;
  if (!FollowerRoot) return out;
  engine::GameObject* root = FollowerRoot->gameObject();
  for (std::size_t i = 0; i < root->childCount(); ++i)
    if (auto* f = root->child(i)->getComponent<PlayerController>()) out.push_back(f);
  return out;
}

void MapManager::AnimalAlignment() {
  for (PlayerController* f : followers()) f->AttendanceNumSet(1, true);
}

void MapManager::createFollower(int animalId, int place, engine::Vector3 pos) {
  if (!FollowerRoot) {
    engine::Log::error(gameObject()->path() + ": MapManager.FollowerRoot is not set; no follower for animal " +
                       std::to_string(animalId));
    return;
  }
  const std::string path = withId(playerResourcePath, animalId);
  std::string why;
  auto* original = world().assets().load<engine::Template>(path, &why);
  if (!original) {
    engine::Log::error("MapManager: no follower for animal " + std::to_string(animalId) + ": " + why);
    return;
  }
  // Made inactive so that its place and position are set before it first becomes active.
  engine::GameObject* made = world().instantiateInactive(*original, FollowerRoot->gameObject());
  auto* follower = made->getComponent<PlayerController>();
  if (!follower) {
    engine::Log::error("MapManager: the follower template " + path + " has no Map.PlayerController");
    // Without this a copy that cannot be given a place would stay under the root.
    world().destroy(made);
    return;
  }
  follower->AttendanceNumSet(place, false);
  made->transform().setPosition({pos.x, pos.y, kFollowerDepth});
  made->setActive(true);
}

void MapManager::AnimalCreate(engine::Vector3 pos) {
  const int id = Game::GameManager::GetInstance()->animalID[1];
  if (id > 0) createFollower(id, 1, pos);
}

// Gaps in the table stay gaps: 5, 3, 0, 7 makes animal 3 at place 1 and animal 7 at place 3, and
// entry 0 is passed over. Followers already under the root are not removed, so a second call adds
// a second set.
void MapManager::AllAnimalCreate(engine::Vector3 pos) {
  const auto& line = Game::GameManager::GetInstance()->animalID;
  for (std::size_t place = 1; place < line.size(); ++place)
    if (line[place] > 0) createFollower(line[place], static_cast<int>(place), pos);
}

void MapManager::AnimalDestroy() {
  if (!FollowerRoot) return;
  engine::GameObject* root = FollowerRoot->gameObject();
  // Destruction waits for the frame's end, so the child count and the indices hold while this loop
  // runs.
  for (std::size_t i = 0; i < root->childCount(); ++i) world().destroy(root->child(i));
}

void MapManager::HideAnimal() {
  if (!FollowerRoot) return;
  engine::GameObject* root = FollowerRoot->gameObject();
  for (std::size_t i = 0; i < root->childCount(); ++i) root->child(i)->setActive(false);
}

void MapManager::ActivateAnimal() {
  if (!FollowerRoot) return;
  engine::GameObject* root = FollowerRoot->gameObject();
  for (std::size_t i = 0; i < root->childCount(); ++i) root->child(i)->setActive(true);
}

void MapManager::MapReload() {
  // Raised before the toggling, so code that runs as the sections go off and on already sees it.
  mapReload = true;
  for (const auto& section : map) {
    if (!section) continue;
    // Going off and on again is what makes the section's components run their enable step; a
    // section that was hidden ends up active too.
    section->setActive(false);
    section->setActive(true);
  }
  startRoutine(WaitMapReload());
}

engine::Routine MapManager::WaitMapReload() {
  co_await engine::nextFrame();
  mapReload = false;
}

// Two bees, more for each bee the player owns (the manager counts them).
void MapManager::CreateBee() {
  if (MiniGame::BeeManager* b = bee.get()) b->CreateBee(2);
  else engine::Log::error(gameObject()->path() + ": MapManager.bee is not set; no bees");
}
void MapManager::DestroyBee() {
  if (MiniGame::BeeManager* b = bee.get()) b->DestroyBee();
}

void MapManager::SetEggTimer(float newTime) {
  engine::Log::debug("Set egg timer " + engine::formatNumber(newTime));
  eggTimer = newTime;
}

void MapManager::update() {
  Game::GameManager* game = Game::GameManager::GetInstance();
  // An open window or an unset flag pauses the countdown without resetting it.
  if (windowOpen() || !game->flagID[kEggFlag]) return;
  if (eggTimer > 0) {
    // The frame that takes the timer to zero or below only counts; the egg comes at the next
    // unpaused update. From 0.01 a step of 0.02 leaves -0.01, and the restart at 300 drops that
    // remainder.
    eggTimer -= world().time().deltaTime;
    return;
  }
  eggTimer = kEggInterval;
  // Given before the pop-up, so the item arrives even when no player is set.
  game->GetItem(kEggItem, 1);
  if (auto* p = livePlayer("GetEgg")) p->GetEgg();
}

}  // namespace Map

PAWPARADE_REGISTER_COMPONENT(Map::MapManager, "Map.MapManager");

namespace {
// The constant exists for its initializer, which registers the dump during static initialization.
// The dump is JSON null without a manager, and "player" is left out while none is set.
const bool kDumped = [] {
  engine::StateDump::add("MapManager", [](engine::World& world) {
    nlohmann::ordered_json out = nullptr;
    if (auto* m = world.findObjectOfType<Map::MapManager>(true)) {
      nlohmann::ordered_json line = nlohmann::ordered_json::array();
      for (Map::PlayerController* f : m->followers())
        line.push_back({{"name", f->gameObject()->name()}, {"attendanceNum", f->attendanceNum}});
      out = {{"eggTimer", m->eggTimer}, {"mapReload", m->mapReload}, {"followers", line}};
      if (auto* p = m->player.get()) {
        engine::Vector3 at = p->transform().position();
        out["player"] = {{"position", {at.x, at.y, at.z}}, {"gameOver", p->gameOver}};
      }
    }
    return out;
  });
  return true;
}();
}  // namespace
