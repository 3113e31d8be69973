// Sprite sheet descriptions (*.sheet.json) and a single sprite's side file (*.sprite.json), read
// through the asset loader as the game reads them, beside a real picture.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/assets.hpp"
#include "engine/render/sprite.hpp"
#include "fuzz_support.hpp"

#ifndef PAWPARADE_ASSET_DIR
#error "the fuzz target needs the shipped assets folder"
#endif

namespace {

void copyPicture(const char* from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(std::filesystem::path(PAWPARADE_ASSET_DIR) / from, to,
                             std::filesystem::copy_options::overwrite_existing);
}

// Where a sprite is drawn comes from these; JSON holds no infinity, so none may appear.
void checkFinite(const engine::Sprite& s) {
  const engine::SpriteBorder& b = s.border();
  for (float v : {s.size().x, s.size().y, s.pivot().x, s.pivot().y, s.pixelsPerUnit(), b.left, b.bottom,
                  b.right, b.top})
    if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  copyPicture("Tests/Render/Critters.png", fuzz::scratch() / "Fuzz/Sheet.png");
  copyPicture("Tests/Render/Panel.png", fuzz::scratch() / "Fuzz/Single.png");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = fuzz::text(data, size);
  fuzz::writeFile(fuzz::scratch() / "Fuzz/Sheet.sheet.json", bytes);
  fuzz::writeFile(fuzz::scratch() / "Fuzz/Single.sprite.json", bytes);
  engine::Assets assets(fuzz::scratch());

  std::string why;
  if (auto* sheet = assets.load<engine::SpriteSheet>("Fuzz/Sheet", &why)) {
    // Every frame as a sprite; its texels are read as the hit tests and the renderer do.
    for (const auto& frame : sheet->frames()) {
      std::string frameWhy;
      auto* sprite = assets.load<engine::Sprite>("Fuzz/Sheet#" + frame.name, &frameWhy);
      if (!sprite) continue;  // e.g. a frame name with a '#' of its own
      auto r = sprite->rect();
      (void)sprite->alphaAt(0, 0);
      (void)sprite->alphaAt(r.w - 1, r.h - 1);
      checkFinite(*sprite);
    }
  } else if (why.empty()) {
    std::abort();  // a refusal always says why
  }
  why.clear();
  if (auto* sprite = assets.load<engine::Sprite>("Fuzz/Single", &why)) {
    checkFinite(*sprite);
    (void)sprite->alphaAt(0, 0);
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
