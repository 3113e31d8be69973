#pragma once
// A runner play of the field from a save: the save of field_save.hpp with the play's flags, one of
// assets/Scenes/Scripts/*.input at a fixed seed, and the dump read back with its log split into
// every line and the problems (warnings and errors) a clean play must not have.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/runner.hpp"
#include "engine/store/preference_store.hpp"
#include "field_save.hpp"
#include "world_fixture.hpp"

namespace testing_support {

struct FieldPlay {
  std::string script;  // the name in assets/Scenes/Scripts, without ".input"
  std::uint64_t frames = 600;
  float x = 0, y = 0;      // where the save puts the player
  std::vector<int> flags;  // besides Biscuit's and the prologue's
  std::uint64_t seed = 1;
  std::map<std::string, int> values;  // other keys of the save, e.g. "I33" for the items owned
};

struct FieldPlayResult {
  nlohmann::json dump;
  std::vector<std::string> lines;     // every log line, oldest first
  std::vector<std::string> problems;  // the warnings and errors among them

  [[nodiscard]] bool logged(std::string_view line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The lines of `wanted` that show up in this order (equal to `wanted` when all of them do).
  [[nodiscard]] std::vector<std::string> inOrder(const std::vector<std::string>& wanted) const {
    std::vector<std::string> seen;
    for (const auto& line : lines)
      if (seen.size() < wanted.size() && line == wanted[seen.size()]) seen.push_back(line);
    return seen;
  }
};

// The save goes to dir/data, the dump to dir/dump.json. Fails the test when the run or the dump
// does, and returns what there is.
inline FieldPlayResult playField(const TempDir& dir, const FieldPlay& play) {
  const auto data = dir.path() / "data";
  writeFieldSave(data, play.x, play.y);
  {
    engine::PreferenceStore store(data);
    for (int flag : play.flags) store.setInt("F" + std::to_string(flag), 1);
    for (const auto& [key, value] : play.values) store.setInt(key, value);
    EXPECT_TRUE(store.flush()) << "the save in " << data;
  }
  sim::Options options;
  options.assets = sim::defaultAssets();
  options.scene = "GameScene";
  options.frames = play.frames;
  options.seed = play.seed;
  options.quiet = true;
  options.logLines = 0;
  options.input = sim::defaultAssets() / "Scenes" / "Scripts" / (play.script + ".input");
  options.dataDir = data;
  options.dump = dir.path() / "dump.json";
  EXPECT_EQ(sim::run(options), 0) << play.script;

  FieldPlayResult result;
  std::ifstream in(*options.dump);
  result.dump = nlohmann::json::parse(in, nullptr, false);
  EXPECT_FALSE(result.dump.is_discarded()) << "the dump of " << play.script;
  if (result.dump.is_discarded() || !result.dump.contains("log")) return result;
  for (const auto& l : result.dump["log"]) {
    const std::string text = l.value("text", "");
    if (l.value("level", "") == "error" || l.value("level", "") == "warning") result.problems.push_back(text);
    result.lines.push_back(text);
  }
  return result;
}

}  // namespace testing_support
