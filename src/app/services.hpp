#pragma once
// The platform services a run of the game needs, built once before the world and taken down
// after it (the sound sources and stored values live in the world; the services outlive them).

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/world.hpp"
#include "engine/device/device.hpp"
#include "engine/input/input.hpp"
#include "engine/input/player_bindings.hpp"
#include "engine/remote/remote_config.hpp"
#include "engine/store/preference_store.hpp"

namespace app {

// The folders searched for assets after the content folder: the art made at build time
// (PAWPARADE_GENERATED_ASSETS overrides where it is).
[[nodiscard]] std::vector<std::filesystem::path> generatedAssetRoots();

struct ServiceSettings {
  std::filesystem::path dataFolder;  // the preference store and the remote configuration cache
  std::string remoteConfigAddress;   // empty: the defaults are used, nothing is fetched
};

// The remote configuration's address: `Config/Startup.json` of the content ({"remoteConfigAddress":
// "https://…"}), or the same key in `startup.json` of the data folder, which the player may edit
// and which wins. Unreadable files are logged and skipped; nothing found gives "" (no fetch).
[[nodiscard]] std::string remoteConfigAddress(const std::filesystem::path& assets, const std::filesystem::path& dataFolder);

class Services {
 public:
  // The headless set: a silent mixer that keeps time, a device that records its calls, a store
  // in `dataFolder`, and input fed by the caller (the runner's script, tests).
  [[nodiscard]] static std::unique_ptr<Services> headless(const ServiceSettings& settings);

  // Registers every service with the world and joins the frame loop.
  void attach(engine::World& world);

  engine::Input input;
  std::unique_ptr<engine::AudioMixer> mixer;
  std::unique_ptr<engine::Device> device;
  std::unique_ptr<engine::PreferenceStore> store;
  std::unique_ptr<engine::RemoteConfig> remoteConfig;
  // The player's own controls over the game's table (bindings.json of the data folder).
  std::unique_ptr<engine::PlayerBindings> playerBindings;
};

}  // namespace app
