#pragma once
// The map manager: the one door through which events, dialogs and field objects act on the
// player, and the owner of the line of following animals (created from the joined-animal table,
// renumbered, hidden, shown, destroyed). It also re-enables the map so that everything on it
// re-reads the flags, and runs the egg timer.

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "game/scene_singleton.hpp"

namespace MiniGame {
class BeeManager;
}

namespace Map {

class HumanController;
class PlayerController;

class MapManager : public Game::SceneSingleton<MapManager> {
 public:
  engine::Ref<engine::Transform> FollowerRoot;
  engine::Ref<HumanController> player;
  std::vector<engine::Ref<engine::GameObject>> map = std::vector<engine::Ref<engine::GameObject>>(1);
  engine::Ref<MiniGame::BeeManager> bee;  // the ring of the bee fight
  std::string playerResourcePath = "Animals/{0}/PlayerParent";
  float eggTimer = 60;
  bool mapReload = false;  // from a reload until the next frame: the player and the line hold still

  template <class V>
  void fields(V& v) {
    v("FollowerRoot", FollowerRoot);
    v("player", player);
    v("map", map);
    v("bee", bee);
    v("playerResourcePath", playerResourcePath);
    v("eggTimer", eggTimer);
    v("mapReload", mapReload);
  }

  void PlayerMove(engine::Vector3 pos, float time);
  void PlayerAnimation(const std::string& name, float seconds);
  void RestGameOver();
  void OpenHukidashi(const std::string& serifu);
  void GetAcorn();
  void GetEgg();

  void AnimalAlignment();
  void AnimalCreate(engine::Vector3 pos);
  void AllAnimalCreate(engine::Vector3 pos);
  void AnimalDestroy();
  void HideAnimal();
  void ActivateAnimal();
  void MapReload();
  void CreateBee();
  void DestroyBee();
  void SetEggTimer(float newTime);

  // The follower instances under FollowerRoot, in hierarchy order.
  [[nodiscard]] std::vector<PlayerController*> followers() const;

  void awake() override;
  void update() override;

 private:
  engine::Routine WaitMapReload();
  // Creates the follower of an animal id at place `place`; logs and skips a missing template.
  void createFollower(int animalId, int place, engine::Vector3 pos);
  [[nodiscard]] HumanController* livePlayer(const char* operation) const;
};

}  // namespace Map
