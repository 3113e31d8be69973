/*
 * Builds the set of engine services for a headless run and registers them with a world. Two
 * helpers find the extra asset folder and the remote configuration's address; Services::headless
 * then creates the objects, and attach passes the world plain pointers to them. Ownership stays
 * with Services, so it has to outlive the world it is attached to.
 */
#include "app/services.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/core/log.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input_bindings.hpp"

#ifndef PAWPARADE_GENERATED_ASSET_DIR
#define PAWPARADE_GENERATED_ASSET_DIR ""
#endif

namespace app {

std::vector<std::filesystem::path> generatedAssetRoots() {
  const char* env = std::getenv("PAWPARADE_GENERATED_ASSETS");
  // A variable that is set but empty counts as unset. When neither source names a folder the list
  // is empty, rather than holding one empty path.
  std::filesystem::path folder = env && *env ? env : PAWPARADE_GENERATED_ASSET_DIR;
  if (folder.empty()) return {};
  return {folder};
}

namespace {

// The address a settings file names; nothing when the file is absent, unreadable or names none.
std::optional<std::string> addressIn(const std::filesystem::path& file) {
  // With an error code the check does not throw: a path that cannot be examined is treated like an
  // absent file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The last two arguments turn exceptions off and allow comments in the file. Malformed text
  // gives a discarded value, which the test below catches along with a file that could not be
  // opened.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false, true);
  if (!in || j.is_discarded() || !j.is_object()) {
    engine::Log::error(file.string() + ": not a JSON object; its settings are not used");
    return std::nullopt;
  }
  auto found = j.find("remoteConfigAddress");
  if (found == j.end()) return std::nullopt;
  if (!found->is_string()) {
    engine::Log::error(file.string() + ": remoteConfigAddress: expected a text");
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

std::string remoteConfigAddress(const std::filesystem::path& assets, const std::filesystem::path& dataFolder) {
  // An empty folder is skipped because joining it would look for startup.json in the current
  // directory. An empty text in the player's file still counts as found, so it hides the shipped
  // address.
  if (!dataFolder.empty())
    if (auto own = addressIn(dataFolder / "startup.json")) return *own;
  if (auto shipped = addressIn(assets / "Config" / "Startup.json")) return *shipped;
  return {};
}

std::unique_ptr<Services> Services::headless(const ServiceSettings& settings) {
  auto s = std::make_unique<Services>();
  s->mixer = std::make_unique<engine::SilentMixer>();
  s->device = std::make_unique<engine::RecordingDevice>(settings.dataFolder);
  s->store = std::make_unique<engine::PreferenceStore>(settings.dataFolder);
  engine::RemoteConfigSettings remote;
  remote.address = settings.remoteConfigAddress;
  remote.cacheFolder = settings.dataFolder;
  s->remoteConfig = std::make_unique<engine::RemoteConfig>(remote);
  // The bindings work on this object's own input, which stays at the same address when the pointer
  // is returned and, being declared earlier, is destroyed after them.
  s->playerBindings = std::make_unique<engine::PlayerBindings>(s->input, settings.dataFolder);
  return s;
}

void Services::attach(engine::World& world) {
  std::string why;
  engine::InputBindings table = engine::InputBindings::defaults();
  if (auto bindings = engine::InputBindings::load(world.assets(), "Input/Bindings", why))
    table = std::move(*bindings);
  else
    engine::Log::warning("the default input bindings are used: " + why);
  // The table takes one of two routes: through the player's bindings when they exist, so their
  // changes can go on top, or straight into the input.
  if (playerBindings) {
    playerBindings->load(std::move(table));
    world.setService<engine::PlayerBindings>(playerBindings.get());
  } else {
    input.setBindings(std::move(table));
  }
  world.setService<engine::Input>(&input);
  if (mixer) {
    world.setService<engine::AudioMixer>(mixer.get());
    world.addSystem(mixer.get());
  }
  if (device) world.setService<engine::Device>(device.get());
  if (store) world.setService<engine::PreferenceStore>(store.get());
  if (remoteConfig) {
    world.setService<engine::RemoteConfig>(remoteConfig.get());
    world.addSystem(remoteConfig.get());
  }
}

}  // namespace app
