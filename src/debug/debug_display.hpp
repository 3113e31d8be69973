#pragma once
// Developer aids: a text overlay with the state values scripted scenes run on, a frame-rate
// label and screenshots into the game's data folder. None of them changes game state.

#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/component.hpp"
#include "engine/render/ui/text.hpp"

namespace engine {
class World;
}

namespace Debug {

class DebugDisplayController : public engine::Component {
 public:
  engine::Ref<engine::Text> text;

  template <class V>
  void fields(V& v) {
    v("text", text);
  }

  // A snapshot taken when enabled: it is not kept up to date.
  void onEnable() override;
  // The six lines the overlay shows, from the game, dialog and message managers.
  [[nodiscard]] static std::string DebugText(engine::World& world);
};

// Shows or hides the scene's debug overlay: the root object that holds its DebugDisplayController
// (the F3 key of the game window). Each showing takes a fresh snapshot. False when the scene has
// none.
bool ToggleDebugOverlay(engine::World& world);

class framelateDisplay : public engine::Component {
 public:
  engine::Ref<engine::Text> DisplayText;

  template <class V>
  void fields(V& v) {
    v("DisplayText", DisplayText);
  }

  void update() override;
  // "59.8f" for a 1/59.8 s step; empty when the step says nothing (zero, negative, not finite).
  [[nodiscard]] static std::string Label(float deltaTime);

 private:
  bool warned_ = false;
};

// Screenshots into <data folder>/ScreenShot/, named by the local time; a second shot in the same
// second gets "_2", "_3" … rather than replacing the first.
class ScreenShotGenerator {
 public:
  static constexpr const char* Path = "ScreenShot/";

  // Takes a shot of the current world now; returns the file, or empty when none was saved.
  static std::filesystem::path Capture();
  static std::filesystem::path Capture(engine::World& world);
  // The same with the world and the local time given (tests fix the clock).
  static std::filesystem::path Capture(engine::World& world, const std::tm& localTime);
  // Creates the folder unless it exists; false (logged) when it cannot.
  static bool SafeCreateDirectory(const std::filesystem::path& path);
  // "ScreenShot_yyyyMMddHHmmss.png", or with "_N" before ".png" for N > 1.
  [[nodiscard]] static std::string FileName(const std::tm& localTime, int number = 1);
};

}  // namespace Debug
