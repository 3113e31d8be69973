#pragma once
// For the kill tests: runs a helper program that prints "begin N" each time it starts writing
// generation N, kills it with SIGKILL right after the k-th such line (after `spin` steps of busy
// work, to land at different points of the write), and returns the last generation begun (-1 if
// the program could not start).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testing_support {

inline int killMidway(const char* program, const std::filesystem::path& folder, int k, int spin) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string folderArg = folder.string();
  char rounds[] = "1000";
  char* argv[] = {const_cast<char*>(program), folderArg.data(), rounds, nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  FILE* lines = fdopen(out[0], "r");
  int begun = 0, generation = -1;
  char line[64];
  while (std::fgets(line, sizeof line, lines)) {  // after the kill, what it wrote before dying
    int g = 0;
    if (std::sscanf(line, "begin %d", &g) != 1) continue;
    generation = g;
    if (++begun == k) {
      volatile unsigned sink = 0;
      for (int i = 0; i < spin; ++i) sink = sink + static_cast<unsigned>(i);
      kill(pid, SIGKILL);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::fclose(lines);
  return generation;
}

}  // namespace testing_support
