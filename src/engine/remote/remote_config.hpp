#pragma once
// Remote configuration: a small JSON object of string values ({"Version": "1.0.5"}) fetched over
// HTTP(S) with libcurl on a worker thread. The completion handlers run on the main thread (from
// beginFrame, or poll()) and are told where the values came from: freshly fetched, cached (the
// last good answer, kept in the data folder) or defaults (nothing ever fetched, no address set,
// or a failure without a cache). Wiring: world.addSystem(&config).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {

enum class ConfigOrigin { Default, Cached, Remote };
enum class ConfigStatus { Success, Failed };

struct ConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  ConfigStatus status = ConfigStatus::Failed;  // Success only for freshly fetched values
  std::string error;                           // why the fetch did not give values
};

using ConfigValues = std::map<std::string, std::string, std::less<>>;
// User and app attributes; sent as query parameters "user.<name>" and "app.<name>" (none when empty).
using ConfigAttributes = std::map<std::string, std::string>;

struct RemoteConfigSettings {
  std::string address;                // http:// or https://; empty: nothing is fetched
  std::filesystem::path cacheFolder;  // where the last good answer is kept; empty: no cache
  std::chrono::milliseconds timeout{5000};
  std::size_t maxBytes = 64 * 1024;
  ConfigValues defaults;
  std::string userAgent = "PawParade";
};

class RemoteConfig : public FrameSystem {
 public:
  static constexpr const char* kCacheFile = "remote-config.json";

  explicit RemoteConfig(RemoteConfigSettings settings);
  ~RemoteConfig() override;  // cancels a running fetch and waits for its thread
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  using Handler = std::function<void(const ConfigResponse&)>;
  void addCompletionHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

  // Starts a fetch (a second one while one runs is ignored); the handlers hear of it later, on
  // the main thread, also when there is no address.
  void fetch(const ConfigAttributes& user = {}, const ConfigAttributes& app = {});
  [[nodiscard]] bool fetching() const { return pending_.valid() || noAddressPending_; }

  // The current values: defaults until a fetch completes.
  [[nodiscard]] std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  [[nodiscard]] bool hasKey(std::string_view key) const;
  [[nodiscard]] const ConfigValues& values() const { return values_; }
  [[nodiscard]] ConfigOrigin origin() const { return origin_; }

  // Delivers a finished fetch to the handlers, on the calling thread; true if one was delivered.
  bool poll();
  // Blocks until the running fetch has finished (it is then delivered by the next poll). For the
  // headless runner and tests, where frames must not depend on network timing.
  bool waitForFetch(std::chrono::milliseconds limit);
  void beginFrame(World&) override { poll(); }

  // Reads an answer: a JSON object whose values are all strings. Nothing, with why, otherwise.
  [[nodiscard]] static std::optional<ConfigValues> parseAnswer(std::string_view body, std::string& why);

 private:
  struct FetchResult {
    bool ok = false;
    std::string body;   // when ok
    std::string error;  // when not
  };
  static FetchResult download(std::string url, RemoteConfigSettings settings, std::shared_ptr<std::atomic<bool>> cancel);

  void deliver(ConfigResponse response);
  std::optional<ConfigValues> readCache(std::string& why) const;
  void writeCache(const ConfigValues& values) const;

  RemoteConfigSettings settings_;
  ConfigValues values_;
  ConfigOrigin origin_ = ConfigOrigin::Default;
  std::vector<Handler> handlers_;
  std::future<FetchResult> pending_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool noAddressPending_ = false;
};

}  // namespace engine
