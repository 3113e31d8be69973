#pragma once
// A world for tests: built in code or from scene text, stepped at 1/60 s, with the log captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_builder.hpp"
#include "engine/core/world.hpp"

namespace testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;

// A fresh folder under the system's temp folder, removed when the test ends.
class TempDir {
 public:
  TempDir() {
    auto base = std::filesystem::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("pawparade-") + (info ? info->test_suite_name() : "test") + "-" +
                       (info ? info->name() : "x") + "-" + std::to_string(::getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = base / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder (creating folders) and returns its path.
  std::filesystem::path write(const std::string& relative, const std::string& text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::filesystem::path path_;
};

class WorldFixture : public ::testing::Test {
 protected:
  explicit WorldFixture(std::filesystem::path assetRoot = {}, std::uint64_t seed = 1)
      : settings_{withGeneratedArt(std::move(assetRoot), seed)}, world_(std::make_unique<engine::World>(settings_)) {
    engine::Log::setConsoleEnabled(false);
  }

  // The game's own content folder comes with the art made at build time, as in the game.
  static engine::WorldSettings withGeneratedArt(std::filesystem::path assetRoot, std::uint64_t seed) {
    engine::WorldSettings s{std::move(assetRoot), seed};
#if defined(PAWPARADE_ASSET_DIR) && defined(PAWPARADE_GENERATED_ASSET_DIR)
    if (s.assetRoot == std::filesystem::path(PAWPARADE_ASSET_DIR)) s.moreAssetRoots = {PAWPARADE_GENERATED_ASSET_DIR};
#endif
    return s;
  }
  ~WorldFixture() override { engine::Log::setConsoleEnabled(true); }
  // The world goes before the test's own members, which its components may still write to.
  void TearDown() override { world_.reset(); }
  // A fresh world with the same settings (the assets folder as it is now), as at a new start.
  void rebuildWorld() {
    settings_.assetRoot = world_ ? world_->assets().root() : settings_.assetRoot;
    world_.reset();
    world_ = std::make_unique<engine::World>(settings_);
  }

  engine::World& world() { return *world_; }
  engine::LogCapture& log() { return log_; }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->step(kFrame);
  }
  [[nodiscard]] std::uint64_t frame() const { return world_->time().frameCount; }

 private:
  engine::LogCapture log_;  // attached before the world so that its start-up lines are kept
  engine::WorldSettings settings_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support
