#pragma once
// Pixels in memory: the decoded content of an image file, a captured frame, a generated picture.
// Always RGBA, 8 bits per channel, rows top to bottom. Images are shared (sprites of one sheet
// share one image) and never change once made, so a backend may upload each one once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The largest width or height of an image the game loads; larger ones are refused unread.
inline constexpr int kMaxImageSide = 16384;

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

class ImageData : public std::enable_shared_from_this<ImageData> {
 public:
  // A transparent image; width and height ≥ 1.
  [[nodiscard]] static std::shared_ptr<ImageData> create(int width, int height, Rgba8 fill = {});
  [[nodiscard]] static std::shared_ptr<ImageData> fromPixels(int width, int height,
                                                             std::vector<Rgba8> pixels);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  // Unique for the life of the program (a backend's cache key; addresses may be reused).
  [[nodiscard]] std::uint64_t uid() const { return uid_; }
  [[nodiscard]] const std::vector<Rgba8>& pixels() const { return pixels_; }
  [[nodiscard]] Rgba8 at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
  }
  // Only while the image is being made (before anyone draws it).
  void set(int x, int y, Rgba8 c) { pixels_[static_cast<std::size_t>(y) * width_ + x] = c; }
  [[nodiscard]] Rgba8* data() { return pixels_.data(); }

 private:
  ImageData(int width, int height, std::vector<Rgba8> pixels);
  int width_;
  int height_;
  std::uint64_t uid_;
  std::vector<Rgba8> pixels_;
};

// PNG (and the other formats SDL_image decodes) from a file; nothing, with why, if it fails.
[[nodiscard]] std::shared_ptr<ImageData> loadImageFile(const std::filesystem::path& file,
                                                       std::string* why);
// Writes a PNG; false, with why, if it cannot.
[[nodiscard]] bool saveImagePng(const ImageData& image, const std::filesystem::path& file,
                                std::string* why);

}  // namespace engine
