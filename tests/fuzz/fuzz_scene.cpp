// Scene and template files: loaded into a world with the game's components and services, as the
// headless runner does, and run for a few frames.
//
// The input is a scene file; text after a line "//template" is the template "Fuzz/Template"
// (both halves are content JSON on their own, so the line is a comment to either of them).
#include <cstdlib>
#include <string>

#include "app/services.hpp"
#include "engine/core/world.hpp"
#include "engine/render/offscreen.hpp"
#include "engine/render/render_system.hpp"
#include "fuzz_support.hpp"

#ifndef PAWPARADE_ASSET_DIR
#error "the fuzz target needs the shipped assets folder"
#endif

namespace {

constexpr std::string_view kTemplateLine = "\n//template\n";
constexpr int kFrames = 5;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = fuzz::text(data, size);
  const auto cut = bytes.find(kTemplateLine);
  const auto content = fuzz::scratch() / "content";
  const auto dataFolder = fuzz::scratch() / "data";
  std::error_code ec;
  std::filesystem::remove_all(content, ec);
  std::filesystem::remove_all(dataFolder, ec);  // no saved state carried from the last input
  std::filesystem::create_directories(dataFolder);
  const auto sceneFile = content / "Scenes/Fuzz.json";
  fuzz::writeFile(sceneFile, bytes.substr(0, cut));
  if (cut != std::string_view::npos)
    fuzz::writeFile(content / "Fuzz/Template.json", bytes.substr(cut + kTemplateLine.size()));

  // The services outlive the world, the renderer goes before it (as in the runner).
  auto services = app::Services::headless({dataFolder, {}});
  engine::WorldSettings settings{content, /*seed=*/1};
  settings.moreAssetRoots.push_back(PAWPARADE_ASSET_DIR);
  for (const auto& root : app::generatedAssetRoots()) settings.moreAssetRoots.push_back(root);
  engine::World world(settings);
  services->attach(world);
  std::string why;
  auto render = engine::createHeadlessRenderer(world, /*draw=*/false, &why);
  if (!render) std::abort();

  engine::LoadResult loaded = world.loadSceneFile(sceneFile, "Fuzz");
  if (!loaded) {
    if (loaded.message().empty()) std::abort();  // a failed load always says why
    return 0;
  }
  for (int f = 0; f < kFrames && !world.quitRequested(); ++f) world.step(1.0f / 60.0f);
  render.reset();
  return 0;
}
