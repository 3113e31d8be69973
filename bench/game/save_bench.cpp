// DataSave of a full game state (every table key) on this machine's disk: one durable commit for
// the whole save, against the same keys committed one by one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"

namespace {

// A folder next to the build (a real disk, not a RAM-backed temp folder).
std::filesystem::path benchFolder(const char* name) {
  auto dir = std::filesystem::current_path() / (std::string("save-bench-") + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

struct Fixture {
  explicit Fixture(const char* name) : dir(benchFolder(name)), store(dir) {
    engine::Log::setConsoleEnabled(false);
    world.setService<engine::PreferenceStore>(&store);
    game = Game::GameManager::GetInstance();
    for (int i = 0; i < 200; i += 3) game->FragSet(i, true);
    for (int i = 0; i < 48; ++i) game->GetItem(i, i * 7);
    for (int i = 1; i < 40; ++i) game->JoinAnimal(i);
    for (int i = 0; i < 20; ++i) game->SetBacklog("message" + std::to_string(i), i);
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  engine::PreferenceStore store;
  engine::World world;
  Game::GameManager* game = nullptr;
};

void BM_DataSaveOneCommit(benchmark::State& state) {
  Fixture f("one");
  int round = 0;
  for (auto _ : state) {
    f.game->GetItem(0, (round++ % 2) ? 1 : -1);  // something changes each time, as in play
    f.game->DataSave({10.5f, 31.5f, 0}, true);
  }
  state.counters["keys"] = static_cast<double>(f.store.size());
}
BENCHMARK(BM_DataSaveOneCommit)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SameKeysOneCommitEach(benchmark::State& state) {
  Fixture f("each");
  f.game->DataSave({0, 0, 0}, true);
  // The same key set, each written and committed on its own.
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) keys.push_back("F" + std::to_string(i));
  for (int i = 0; i < 48; ++i) keys.push_back("I" + std::to_string(i));
  for (int i = 0; i < 124; ++i) keys.push_back("AC" + std::to_string(i));
  for (int i = 0; i < 110; ++i) keys.push_back("P" + std::to_string(i));
  for (int i = 0; i < 20; ++i) keys.push_back("BLF" + std::to_string(i));
  for (const char* k : {"WV", "ST", "GOT", "LSD0", "LSD1", "LSD2", "LSD3", "LSD4", "LSD5"}) keys.push_back(k);
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (const std::string& k : keys) {
      f.store.setInt(k, round);
      f.store.flush();
    }
    for (int i = 0; i < 20; ++i) {
      f.store.setString("BL" + std::to_string(i), "message" + std::to_string(round));
      f.store.flush();
    }
    for (const char* k : {"PSPX", "PSPY", "PT"}) {
      f.store.setFloat(k, static_cast<float>(round));
      f.store.flush();
    }
  }
  state.counters["keys"] = static_cast<double>(keys.size() + 23);
}
BENCHMARK(BM_SameKeysOneCommitEach)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
