#pragma once
// Device services the game asks of the machine: vibration, the browser, quitting, the app's
// version, the network, screen capture and the data folder. A world service:
// world.setService<engine::Device>(&device). SystemDevice is the real one; RecordingDevice records
// calls and gives settable answers, for tests and the headless runner.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork".
[[nodiscard]] std::string_view reachabilityName(NetworkReachability r);

// The app's version string, from the build's project version ("1.0.0").
[[nodiscard]] std::string_view appVersion();

// Whether `url` may be opened in a browser: an http:// or https:// address with a host, printable
// ASCII only, no spaces, at most 2048 characters. Sets why when not.
[[nodiscard]] bool isWebAddress(std::string_view url, std::string* why = nullptr);

class Device {
 public:
  static constexpr float kVibrationSeconds = 0.4f;  // one vibration, as a phone gives it

  virtual ~Device() = default;
  // True only while a pad that can rumble is connected.
  [[nodiscard]] virtual bool supportsVibration() const = 0;
  // One vibration of the pad in use (or of any pad that can); nothing without one.
  virtual void vibrate(float seconds = kVibrationSeconds) = 0;
  // Opens an http or https address in the system's browser; anything else is refused and logged.
  virtual bool openUrl(std::string_view url) = 0;
  // Ends the application after this frame.
  virtual void quit() = 0;
  [[nodiscard]] virtual std::string version() const = 0;
  [[nodiscard]] virtual NetworkReachability reachability() const = 0;
  // Saves a PNG of the screen.
  virtual bool captureScreenshot(const std::filesystem::path& file) = 0;
  // The folder the game's files live in (the preference store, the remote configuration cache).
  [[nodiscard]] virtual std::filesystem::path dataPath() const = 0;
};

// One network interface as the reachability check sees it.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool hasRoutableAddress = false;  // an IPv4 or IPv6 address that is not link-local
};
// The machine's interfaces now, and what they add up to (carrier data never occurs on a desktop).
[[nodiscard]] std::vector<NetworkInterface> networkInterfaces();
[[nodiscard]] NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces);

}  // namespace engine
