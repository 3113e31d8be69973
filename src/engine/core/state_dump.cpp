/*
 * Keeps one process-wide list of named writers and runs them in turn on a world to build a JSON
 * object.
 */
#include "engine/core/state_dump.hpp"

#include <utility>
#include <vector>

namespace engine {
namespace {
// Built on the first call, so add works even during static initialisation.
std::vector<std::pair<std::string, StateDump::Writer>>& writers() {
  static std::vector<std::pair<std::string, StateDump::Writer>> w;
  return w;
}
}  // namespace

void StateDump::add(std::string name, Writer writer) {
  for (auto& [n, w] : writers())
    if (n == name) {
      // A repeated name keeps its first place in the order.
      w = std::move(writer);
      return;
    }
  writers().emplace_back(std::move(name), std::move(writer));
}

nlohmann::ordered_json StateDump::collect(World& world) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [name, writer] : writers()) out[name] = writer(world);
  return out;
}

}  // namespace engine
