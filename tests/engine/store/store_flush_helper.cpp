// Helper for the store's kill test: writes generation after generation of a 700-key save, one
// flush each, telling the parent on stdout when each flush begins and ends.
//   store_flush_helper FOLDER ROUNDS

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/store/preference_store.hpp"
#include "store_save.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: store_flush_helper FOLDER ROUNDS\n");
    return 2;
  }
  engine::Log::setConsoleEnabled(false);
  engine::PreferenceStore store(argv[1]);
  int generation = store.getInt("generation", 0);
  int rounds = std::atoi(argv[2]);
  for (int r = 0; r < rounds; ++r) {
    ++generation;
    store_save::write(store, generation);
    std::printf("begin %d\n", generation);
    std::fflush(stdout);
    if (!store.flush()) return 1;
    std::printf("done %d\n", generation);
    std::fflush(stdout);
  }
  return 0;
}
