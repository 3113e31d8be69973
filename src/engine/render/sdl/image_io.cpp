// Image files through SDL_image.

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/render/image.hpp"

namespace engine {
namespace {

// Only PNG is read: its header gives the size before anything is decoded, so a picture larger than
// the limit is refused unread. SDL_image's other formats are decoded in full first (a 30-byte GIF
// header claiming 65535² pixels would ask for 16 GB), and the game's art is all PNG.
bool usablePng(const std::filesystem::path& file, std::string* why) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are the 8-byte signature, the first chunk's length and type (4 bytes each), then
  // width and height (4 bytes each). A shorter file fails the read and is refused with the same
  // message.
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, kSignature, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0) {
    if (why) *why = file.string() + ": cannot decode the image (not a PNG file; the game reads PNG only)";
    return false;
  }
  // PNG stores numbers with the highest byte first: 00 00 02 80 reads as 2 × 256 + 128 = 640. Each
  // byte is widened before its shift, so the top one cannot run into a sign bit.
  auto be32 = [&](int at) {
    return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
           (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]);
  };
  const auto kMaxSide = static_cast<std::uint32_t>(kMaxImageSide);
  std::uint32_t w = be32(16), h = be32(20);
  // Only the upper limit is checked here; a side of 0 is left to the decoder and to the size check
  // in loadImageFile().
  if (w <= kMaxSide && h <= kMaxSide) return true;
  if (why)
    *why = file.string() + ": the image is " + std::to_string(w) + "×" + std::to_string(h) +
           " pixels, more than the " + std::to_string(kMaxSide) + " allowed on a side";
  return false;
}

}  // namespace

// Checks the header before decoding, then brings whatever pixel layout the PNG had to RGBA and
// copies it into an ImageData. Each failure returns null with the reason in `why`, which may
// itself be null.
std::shared_ptr<ImageData> loadImageFile(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (why) *why = file.string() + ": no such file";
    return nullptr;
  }
  if (!usablePng(file, why)) return nullptr;
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  // A file that cannot be opened leaves both pointers null and is reported by the same branch as a
  // failed decode.
  SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!loaded) {
    if (why) *why = file.string() + ": cannot decode the image (" + IMG_GetError() + ")";
    return nullptr;
  }
  // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which the plain copy into
  // Rgba8 below depends on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (why) *why = file.string() + ": cannot convert the image (" + SDL_GetError() + ")";
    return nullptr;
  }
  if (rgba->w < 1 || rgba->h < 1 || rgba->w > kMaxImageSide || rgba->h > kMaxImageSide) {
    if (why) *why = file.string() + ": unusable image size";
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  std::vector<Rgba8> px(static_cast<std::size_t>(rgba->w) * rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's rows may be padded: the pitch can be larger than width ×
  // 4, while the vector has no gaps.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(px.data() + static_cast<std::size_t>(y) * rgba->w,
                static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  auto image = ImageData::fromPixels(rgba->w, rgba->h, std::move(px));
  SDL_FreeSurface(rgba);
  return image;
}

bool saveImagePng(const ImageData& image, const std::filesystem::path& file, std::string* why) {
  // The surface borrows the image's pixels without copying them, so the image must stay alive
  // until the surface is freed. The const is cast away only to fit SDL's signature; saving reads
  // the pixels.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba8*>(image.pixels().data()),
                                                      image.width(), image.height(), 32,
                                                      image.width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (why) *why = std::string("cannot make a surface to save: ") + SDL_GetError();
    return false;
  }
  // SDL_image neither checks its writes nor the file's close, so a full disk left an empty file
  // reported as saved: the PNG is made in memory and written here, every step checked.
  std::vector<unsigned char> png;
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) {
    SDL_FreeSurface(s);
    if (why) *why = std::string("cannot make a stream to save: ") + SDL_GetError();
    return false;
  }
  // The callbacks have no captures, so the stream carries the vector's address; the vector has to
  // outlive the stream.
  sink->hidden.unknown.data1 = &png;
  // SDL counts in items, not bytes, so the answer is `count` although size × count bytes were
  // added.
  sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), from, from + size * count);
    return count;
  };
  sink->size = [](SDL_RWops* rw) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
  };
  // The stream can only grow at its end: a seek moves nothing and answers the current size, which
  // is also the place of the next write.
  sink->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
  };
  sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // Frees just the stream object; the bytes belong to the vector above and are still needed.
  sink->close = [](SDL_RWops* rw) -> int {
    SDL_FreeRW(rw);
    return 0;
  };
  // The 1 hands the stream to SDL_image, which closes it through the callback above, so it must
  // not be freed again here.
  int rc = IMG_SavePNG_RW(s, sink, 1);
  SDL_FreeSurface(s);
  if (rc != 0 || png.empty()) {
    if (why) *why = file.string() + ": cannot make the PNG (" + IMG_GetError() + ")";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // `failed` holds an errno value, or 0 while all is well. EIO stands in where a call fails
  // without setting errno, so that a failure is not mistaken for success.
  int failed = out ? 0 : (errno ? errno : EIO);
  if (out) {
    if (std::fwrite(png.data(), 1, png.size(), out) != png.size()) failed = errno ? errno : EIO;
    if (std::fflush(out) != 0 && !failed) failed = errno ? errno : EIO;
    // Closing may be the first call to report that buffered data did not reach the disk. It runs
    // after an earlier failure as well, to release the file, but the first error is the one kept.
    if (std::fclose(out) != 0 && !failed) failed = errno ? errno : EIO;
  }
  if (failed) {
    if (why) *why = file.string() + ": cannot write the PNG (" + std::generic_category().message(failed) + ")";
    return false;
  }
  return true;
}

}  // namespace engine
