#pragma once

#include <string>
#include <vector>

namespace engine {

// One problem found while loading a data file: where it is and why it is wrong.
struct LoadError {
  std::string file;
  std::string objectPath;  // empty for problems that are not about one object
  std::string field;       // "Component.field[2]" or a file-level key; may be empty
  std::string reason;

  // "assets/Scenes/Example.json: Player/Sprite: Demo.Mover.speed: expected a number, found string"
  [[nodiscard]] std::string message() const;
};

// Every problem of one load, each on its own line.
[[nodiscard]] std::string joinMessages(const std::vector<LoadError>& errors);

}  // namespace engine
