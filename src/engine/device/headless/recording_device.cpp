/*
 * Appends device calls to a list in the order they are made and answers from public fields, so a
 * test can set the outcome first and inspect the calls afterwards.
 */
#include "engine/device/headless/recording_device.hpp"

#include <algorithm>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {

int RecordingDevice::count(std::string_view name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const DeviceCall& c) { return c.name == name; }));
}

void RecordingDevice::vibrate(float seconds) {
  std::ostringstream s;
  // A stream drops trailing zeros, so the default 0.4f is recorded as "0.4".
  s << seconds;
  calls_.push_back({"vibrate", s.str()});
}

bool RecordingDevice::openUrl(std::string_view url) {
  std::string why;
  if (!isWebAddress(url, &why)) {
    Log::error("not opening \"" + std::string(url) + "\": " + why);
    calls_.push_back({"refusedUrl", std::string(url)});
    return false;
  }
  // Recorded even when openUrlSucceeds is false: "openUrl" means the address passed the check, not
  // that it opened.
  calls_.push_back({"openUrl", std::string(url)});
  return openUrlSucceeds;
}

bool RecordingDevice::captureScreenshot(const std::filesystem::path& file) {
  calls_.push_back({"captureScreenshot", file.string()});
  return captureSucceeds;
}

}  // namespace engine
