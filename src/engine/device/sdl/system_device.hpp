#pragma once
// The real device: rumble through the world's Input service (the SDL input backend drives the
// pads), the browser through SDL_OpenURL (no shell is involved), the network from the machine's
// interfaces, the capture through the renderer's function.

#include <functional>

#include "engine/core/world.hpp"
#include "engine/device/device.hpp"

namespace engine {

class SystemDevice final : public Device {
 public:
  SystemDevice(World& world, std::filesystem::path dataFolder);

  // The renderer's screenshot function (the shell sets it; without one captures fail, logged).
  void setCapture(std::function<bool(const std::filesystem::path&)> capture) { capture_ = std::move(capture); }

  [[nodiscard]] bool supportsVibration() const override;
  void vibrate(float seconds) override;
  bool openUrl(std::string_view url) override;
  void quit() override;
  [[nodiscard]] std::string version() const override { return std::string(appVersion()); }
  [[nodiscard]] NetworkReachability reachability() const override;
  bool captureScreenshot(const std::filesystem::path& file) override;
  [[nodiscard]] std::filesystem::path dataPath() const override { return dataFolder_; }

 private:
  World& world_;
  std::filesystem::path dataFolder_;
  std::function<bool(const std::filesystem::path&)> capture_;
};

}  // namespace engine
