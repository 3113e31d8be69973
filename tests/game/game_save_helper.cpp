// Helper for the save kill test: a game that saves again and again, each save holding one
// generation number in every table, telling the parent on stdout when each save begins.
//   game_save_helper FOLDER ROUNDS

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: game_save_helper FOLDER ROUNDS\n");
    return 2;
  }
  engine::Log::setConsoleEnabled(false);
  engine::PreferenceStore store(argv[1]);
  engine::World world;
  world.setService<engine::PreferenceStore>(&store);
  Game::GameManager* game = Game::GameManager::GetInstance();
  game->DataLoad();
  int rounds = std::atoi(argv[2]);
  for (int r = 0; r < rounds; ++r) {
    int generation = game->saveNumber + 1;
    for (auto& count : game->itemID) count = generation % 1000;
    for (std::size_t i = 0; i < game->flagID.size(); ++i) game->flagID[i] = (generation + i) % 2 == 0;
    for (std::size_t i = 1; i < game->animalID.size(); ++i) game->animalID[i] = generation % 100;
    game->SetBacklog("message" + std::to_string(generation), generation % 100);
    std::printf("begin %d\n", generation);
    std::fflush(stdout);
    game->DataSave({static_cast<float>(generation), 0, 0}, true);
    std::printf("done %d\n", generation);
    std::fflush(stdout);
  }
  return 0;
}
