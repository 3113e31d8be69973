/*
 * Makes images by two routes, one raising sizes below 1 and one refusing them, both ending in the
 * constructor that numbers the image.
 */
#include "engine/render/image.hpp"

#include <atomic>

namespace engine {
namespace {
// Atomic, so images made on several threads at once still get distinct uids.
std::atomic<std::uint64_t> gNextUid{1};
}

ImageData::ImageData(int width, int height, std::vector<Rgba8> pixels)
    : width_(width), height_(height), uid_(gNextUid++), pixels_(std::move(pixels)) {}

std::shared_ptr<ImageData> ImageData::create(int width, int height, Rgba8 fill) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  std::vector<Rgba8> px(static_cast<std::size_t>(width) * height, fill);
  return std::shared_ptr<ImageData>(new ImageData(width, height, std::move(px)));
}

std::shared_ptr<ImageData> ImageData::fromPixels(int width, int height, std::vector<Rgba8> pixels) {
  // Widened before multiplying, so large sizes don't overflow int; 2 by 3 needs exactly 6 pixels.
  if (width < 1 || height < 1 || pixels.size() != static_cast<std::size_t>(width) * height)
    return nullptr;
  return std::shared_ptr<ImageData>(new ImageData(width, height, std::move(pixels)));
}

}  // namespace engine
