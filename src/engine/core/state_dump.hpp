#pragma once
// Parts of the game state that the headless runner writes into its dump, each under its name.
// A module registers a writer once (at start-up); the runner collects them after the last frame.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class World;

class StateDump {
 public:
  using Writer = std::function<nlohmann::ordered_json(World&)>;
  static void add(std::string name, Writer writer);
  // An object with one member per writer, in the order they were added.
  [[nodiscard]] static nlohmann::ordered_json collect(World& world);
};

}  // namespace engine
