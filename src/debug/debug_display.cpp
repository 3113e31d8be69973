/*
 * Builds the text of the state overlay, the frame-rate label and the screenshot files. The overlay
 * reads the three managers once when it is enabled, and ToggleDebugOverlay shows or hides it
 * through its topmost parent object. The Capture overloads form a chain: the first finds the
 * world, the second adds the local time, and the third picks a free file name and asks the device
 * for the picture. That last one keeps its latest name and number between calls, so shots within
 * one second stay apart.
 */
#include "debug/debug_display.hpp"

#include <fmt/format.h>

#include <cmath>
#include <system_error>

#include "dialog/dialog_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/device/device.hpp"
#include "game/game_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Debug {
namespace {

// Needed because fmt would write a plain bool as "true" or "false" in lower case.
const char* boolText(bool b) { return b ? "True" : "False"; }
constexpr const char* kNone = "(none)";

// More than this many shots in one second means something is stuck in a loop.
constexpr int kMaxShotsPerSecond = 999;

}  // namespace

// ---- the state overlay

std::string DebugDisplayController::DebugText(engine::World& world) {
  // Looked up, not made: an overlay must not bring a manager (and its start-up work) into a scene
  // that has none. A missing one shows as "(none)".
  auto* game = world.findObjectOfType<Game::GameManager>();
  auto* dialog = world.findObjectOfType<Dialog::DialogManager>();
  auto* message = world.findObjectOfType<Message::MessageWindowManager>();
  // The reader runs only when the owner exists, so the lambdas below can use their reference
  // without a check of their own.
  auto value = [](const auto* owner, auto read) { return owner ? fmt::format("{}", read(*owner)) : std::string(kNone); };
  // fmt's "{}" writes a float in its shortest exact form ("0.5", "3").
  std::string out;
  out += "weight " + value(game, [](const Game::GameManager& g) { return g.weightValue; }) + "\n";
  out += "game.isStop " + value(game, [](const Game::GameManager& g) { return boolText(g.isStop); }) + "\n";
  out += "game.cameraShaking " + value(game, [](const Game::GameManager& g) { return g.cameraShaking; }) + "\n";
  out += "dialog.isOpen " + value(dialog, [](const Dialog::DialogManager& d) { return boolText(d.isOpen); }) + "\n";
  out += "message.isOpen " +
         value(message, [](const Message::MessageWindowManager& m) { return boolText(m.isOpen); }) + "\n";
  out += "message.returnValue " +
         value(message, [](const Message::MessageWindowManager& m) { return m.returnValue; }) + "\n";
  return out;
}

void DebugDisplayController::onEnable() {
  if (!text) {
    engine::Log::error(gameObject()->path() + ": DebugDisplayController.text is not set");
    return;
  }
  text->setText(DebugText(world()));
}

// ---- the frame rate

std::string framelateDisplay::Label(float deltaTime) {
  // Written as a negated comparison so that NaN is caught too: NaN > 0 is false. Infinity passes
  // that test and is stopped by isfinite.
  if (!(deltaTime > 0) || !std::isfinite(deltaTime)) return {};
  // A step of 0.02 s gives "50.0f"; the trailing f is a literal letter, not part of the format.
  return fmt::format("{:.1f}f", 1.0 / static_cast<double>(deltaTime));
}

void framelateDisplay::update() {
  if (!DisplayText) {
    // warned_ limits the message to one, since this runs every frame.
    if (!warned_) engine::Log::error(gameObject()->path() + ": framelateDisplay.DisplayText is not set");
    warned_ = true;
    return;
  }
  // A frame without time (a paused or first step) has no rate: the last one stays up.
  std::string label = Label(world().time().deltaTime);
  if (!label.empty()) DisplayText->setText(std::move(label));
}

// ---- screenshots

std::string ScreenShotGenerator::FileName(const std::tm& t, int number) {
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. Zero padding keeps the
  // stamp at 14 digits.
  std::string stamp = fmt::format("{:04}{:02}{:02}{:02}{:02}{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                  t.tm_hour, t.tm_min, t.tm_sec);
  return number > 1 ? fmt::format("ScreenShot_{}_{}.png", stamp, number) : fmt::format("ScreenShot_{}.png", stamp);
}

bool ScreenShotGenerator::SafeCreateDirectory(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  // Creates missing parent folders as well. Its return value is not used, because it is also false
  // when the folder already exists; the error code and a second look decide instead.
  std::filesystem::create_directories(path, ec);
  if (ec || !std::filesystem::is_directory(path)) {
    engine::Log::error("ScreenShotGenerator: cannot create the folder " + path.string() +
                       (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  return true;
}

std::filesystem::path ScreenShotGenerator::Capture() {
  engine::World* world = engine::World::currentOrNull();
  if (!world) {
    engine::Log::error("ScreenShotGenerator: no world to capture");
    return {};
  }
  return Capture(*world);
}

std::filesystem::path ScreenShotGenerator::Capture(engine::World& world) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would hand back storage shared by
  // the whole program.
  localtime_r(&now, &local);
  return Capture(world, local);
}

std::filesystem::path ScreenShotGenerator::Capture(engine::World& world, const std::tm& localTime) {
  auto* device = world.service<engine::Device>();
  if (!device) {
    engine::Log::error("ScreenShotGenerator: no device service, no screenshot");
    return {};
  }
  std::filesystem::path base = device->dataPath();
  if (base.empty()) {
    engine::Log::error("ScreenShotGenerator: the device has no data folder, no screenshot");
    return {};
  }
  // Path has to stay relative: joining an absolute path with this operator would discard the base.
  std::filesystem::path folder = base / Path;
  if (!SafeCreateDirectory(folder)) return {};

  // The device may only record the request (the headless runner), so the names handed out are
  // remembered as well as looked for on disk.
  static std::filesystem::path lastFirst;
  static int lastNumber = 0;
  std::filesystem::path first = folder / FileName(localTime);
  // The plain name stands for the second itself. A repeat within it goes on from the last number,
  // so the second shot starts at 2; a new second starts again at 1.
  int number = first == lastFirst ? lastNumber + 1 : 1;
  std::filesystem::path file;
  // Steps past files already on disk, such as those of an earlier run, and gives up after number
  // 999.
  for (;; ++number) {
    if (number > kMaxShotsPerSecond) {
      engine::Log::error("ScreenShotGenerator: too many screenshots in " + first.string() + ", none saved");
      return {};
    }
    file = folder / FileName(localTime, number);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) break;
  }
  // Remembered before the device is asked, so a capture that fails still uses up its number.
  lastFirst = first;
  lastNumber = number;

  if (!device->captureScreenshot(file)) {
    engine::Log::error("ScreenShotGenerator: the screenshot " + file.string() + " was not saved");
    return {};
  }
  engine::Log::info("スクリーンショットを保存しました： " + file.string());
  return file;
}

bool ToggleDebugOverlay(engine::World& world) {
  auto* display = world.findObjectOfType<DebugDisplayController>(true);
  if (!display) return false;
  // Climbs to the topmost parent, so that the whole overlay is switched and not just the object
  // holding the component.
  engine::GameObject* root = display->gameObject();
  while (root->parent()) root = root->parent();
  root->setActive(!root->activeSelf());
  return true;
}

}  // namespace Debug

PAWPARADE_REGISTER_COMPONENT(Debug::DebugDisplayController, "Debug.DebugDisplayController");
PAWPARADE_REGISTER_COMPONENT(Debug::framelateDisplay, "Debug.framelateDisplay");
