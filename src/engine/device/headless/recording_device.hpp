#pragma once
// The device for tests and the headless runner: every call is recorded, every answer settable.
// Web addresses are checked as on the real device (refusals are recorded and logged too).

#include <string>
#include <vector>

#include "engine/device/device.hpp"

namespace engine {

struct DeviceCall {
  std::string name;      // "vibrate", "openUrl", "refusedUrl", "quit", "captureScreenshot"
  std::string argument;  // seconds, the address, or the file
  bool operator==(const DeviceCall&) const = default;
};

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(std::filesystem::path dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}

  // Settable answers.
  bool vibrationSupported = false;
  NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string versionString{appVersion()};
  bool openUrlSucceeds = true;
  bool captureSucceeds = true;

  [[nodiscard]] const std::vector<DeviceCall>& calls() const { return calls_; }
  [[nodiscard]] int count(std::string_view name) const;
  [[nodiscard]] bool quitRequested() const { return count("quit") > 0; }
  void clear() { calls_.clear(); }

  [[nodiscard]] bool supportsVibration() const override { return vibrationSupported; }
  void vibrate(float seconds) override;
  bool openUrl(std::string_view url) override;
  void quit() override { calls_.push_back({"quit", ""}); }
  [[nodiscard]] std::string version() const override { return versionString; }
  [[nodiscard]] NetworkReachability reachability() const override { return network; }
  bool captureScreenshot(const std::filesystem::path& file) override;
  [[nodiscard]] std::filesystem::path dataPath() const override { return dataFolder_; }

 private:
  std::filesystem::path dataFolder_;
  std::vector<DeviceCall> calls_;
};

}  // namespace engine
