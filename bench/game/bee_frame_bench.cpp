// One frame of the bee fight on the field, with every bee and wasp a fight can have at once: the
// ring of twelve bees (ten owned), the 120 wasps of 60 seconds at the fastest spawning (one every
// half second) and 30 homing bees (one every 2 s, each flying for a minute at most). Each
// iteration is a whole frame (physics with its triggers, every update, routines; nothing is
// drawn). The wasps fly past the ring and the honeycomb towards a point far off, so none is stung
// and the numbers stay the same however long it runs.

#include <benchmark/benchmark.h>

#include <memory>

#include "dialog/dialog_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/game_manager.hpp"
#include "map/map_manager.hpp"
#include "message/message_window_manager.hpp"
#include "minigames/bee/bee_fight.hpp"
#include "minigames/bee/honeycomb_controller.hpp"

namespace {

struct Fight {
  std::unique_ptr<engine::World> world;
  MiniGame::HoneycombController* comb = nullptr;

  Fight() {
    engine::Log::setConsoleEnabled(false);
    engine::WorldSettings settings{PAWPARADE_ASSET_DIR, 1};
    settings.moreAssetRoots = {PAWPARADE_GENERATED_ASSET_DIR};
    world = std::make_unique<engine::World>(settings);
    Dialog::DialogManager::GetInstance()->isOpen = false;
    auto* game = Game::GameManager::GetInstance();
    game->itemID[MiniGame::BeeManager::kBeeItem] = 10;
    game->humanPos = {0, 0, 0};
    engine::GameObject* player = world->createObject("Player");
    auto* map = world->createObject("Map")->addComponent<Map::MapManager>();
    auto* bees = world->createObject("Bees")->addComponent<MiniGame::BeeManager>();
    bees->beeRoot = &world->createObject("BeeRoot", player)->transform();
    bees->bee = world->loadTemplate("Templates/Bee/Bee");
    map->bee = bees;

    engine::GameObject* combObject = world->createObject("Honeycomb");
    combObject->setTag("MiniGameGoal");
    combObject->setLayer(MiniGame::kBeeFightLayer);
    combObject->transform().setPosition({0, 3000, 0});
    comb = combObject->addComponent<MiniGame::HoneycombController>();
    combObject->addComponent<engine::CircleCollider2D>()->isTrigger = true;
    comb->waspRoot = &world->createObject("Wasps")->transform();
    comb->homingBeeRoot = &world->createObject("HomingBees")->transform();
    comb->waspObject = world->loadTemplate("Templates/Bee/Wasp");
    comb->homingBee = world->loadTemplate("Templates/Bee/HomingBee");
    world->step(1.0f / 60);
    map->CreateBee();

    engine::GameObject* far = world->createObject("FarOff");
    far->transform().setPosition({0, 1e6f, 0});
    engine::Random& random = world->random();
    for (int i = 0; i < 120; ++i) {
      engine::GameObject* w = world->instantiateInactive(*comb->waspObject, comb->waspRoot->gameObject());
      w->transform().setPosition({static_cast<float>(random.range(300, 1500)), static_cast<float>(random.range(-2400, -800))});
      auto* wasp = w->getComponent<MiniGame::WaspController>();
      wasp->targetTransform = &far->transform();
      w->setActive(true);
      wasp->Launch();
    }
    for (int i = 0; i < 30; ++i) {
      engine::GameObject* h = world->instantiateInactive(*comb->homingBee, comb->homingBeeRoot->gameObject());
      h->transform().setPosition({static_cast<float>(-1500 + 20 * i), 2000});
      h->getComponent<MiniGame::HomingBeeController>()->targetPos = {-1500, 1e6f, 0};
      h->setActive(true);
    }
    for (int f = 0; f < 10; ++f) world->step(1.0f / 60);
  }
  [[nodiscard]] std::size_t wasps() const { return comb->waspRoot->gameObject()->childCount(); }
};

void BM_BeeFightFrame(benchmark::State& state) {
  Fight f;
  for (auto _ : state) f.world->step(1.0f / 60);
  state.counters["wasps"] = static_cast<double>(f.wasps());
  state.counters["homing"] = static_cast<double>(f.comb->homingBeeRoot->gameObject()->childCount());
}
BENCHMARK(BM_BeeFightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
