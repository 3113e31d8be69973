/*
 * Carries out device requests through the world's Input service, SDL and a capture function set
 * from outside. Input is looked up on each call and may be absent, in which case there is no
 * vibration to offer.
 */
#include "engine/device/sdl/system_device.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace engine {

SystemDevice::SystemDevice(World& world, std::filesystem::path dataFolder)
    : world_(world), dataFolder_(std::move(dataFolder)) {}

bool SystemDevice::supportsVibration() const {
  const Input* input = world_.service<Input>();
  return input && input->anyPadHasRumble();
}

void SystemDevice::vibrate(float seconds) {
  Input* input = world_.service<Input>();
  if (!input) return;
  int pad = input->padInUse();
  // The pad in use comes first; failing that, the lowest-numbered pad with rumble is taken, and
  // pad stays -1 when there is none.
  if (!input->padHasRumble(pad)) {
    pad = -1;
    for (int i = 0; i < kMaxPads && pad < 0; ++i)
      if (input->padHasRumble(i)) pad = i;
  }
  if (pad >= 0) input->rumble(pad, 1.0f, 1.0f, seconds);
}

bool SystemDevice::openUrl(std::string_view url) {
  std::string why;
  if (!isWebAddress(url, &why)) {
    Log::error("not opening \"" + std::string(url) + "\": " + why);
    return false;
  }
  // The copy supplies the terminating zero that SDL needs and a string_view does not promise.
  if (SDL_OpenURL(std::string(url).c_str()) != 0) {
    Log::error("could not open " + std::string(url) + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void SystemDevice::quit() { world_.requestQuit(); }

NetworkReachability SystemDevice::reachability() const { return reachabilityOf(networkInterfaces()); }

bool SystemDevice::captureScreenshot(const std::filesystem::path& file) {
  // Calling an empty std::function would throw, so a missing capture function is reported as a
  // failure instead.
  if (!capture_) {
    Log::error("screenshot " + file.string() + " not taken: no renderer can capture");
    return false;
  }
  return capture_(file);
}

}  // namespace engine
