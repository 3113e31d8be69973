// Image files as the asset loader reads them (PNG through SDL_image, with its size check).
#include <cstdlib>
#include <string>

#include "engine/render/image.hpp"
#include "fuzz_support.hpp"

// Each input goes to one scratch PNG and is loaded back from disk; a refusal without a reason, or
// an accepted image whose sides or pixel count are out of bounds, aborts so that libFuzzer reports
// the input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::scratch() / "Fuzz.png";
  fuzz::writeFile(file, fuzz::text(data, size));
  std::string why;
  auto image = engine::loadImageFile(file, &why);
  if (!image) {
    if (why.empty()) std::abort();
    return 0;
  }
  // Width is widened before multiplying, so the product is not computed in int.
  if (image->width() < 1 || image->height() < 1 || image->width() > engine::kMaxImageSide ||
      image->height() > engine::kMaxImageSide ||
      image->pixels().size() != static_cast<std::size_t>(image->width()) * image->height())
    std::abort();
  (void)image->at(image->width() - 1, image->height() - 1);
  return 0;
}
