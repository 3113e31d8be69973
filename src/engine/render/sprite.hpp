#pragma once
// Sprites: a rectangle of an image with a pivot, drawn at pixelsPerUnit texels per world unit.
//
// Asset paths (docs/rendering.md, "Sprites and sheets"):
//   "Animals/3/face"        the whole image Animals/3/face.png (optional Animals/3/face.sprite.json
//                           beside it sets pivot, pixelsPerUnit and border)
//   "Sheets/Hero#walk_0"    the frame "walk_0" of the sheet Sheets/Hero.sheet.json
//
// Loading from code (`assets.load<Sprite>(path)`) returns null for a missing or undecodable
// image, so callers can keep what they had. A sprite field of a scene file that names a missing
// image is logged (file, object, field, asset path) and bound to a visible placeholder instead,
// so the scene still loads and the gap shows.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"

namespace engine {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;  // from the top-left, in pixels
  constexpr bool operator==(const PixelRect&) const = default;
  [[nodiscard]] constexpr bool empty() const { return w <= 0 || h <= 0; }
};

// Nine-slice border in texels: left, bottom, right, top (0 for a plain sprite).
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  [[nodiscard]] bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

class Sprite : public Asset {
 public:
  Sprite(std::shared_ptr<const ImageData> image, PixelRect rect, Vector2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 1, SpriteBorder border = {});

  [[nodiscard]] const std::shared_ptr<const ImageData>& image() const { return image_; }
  [[nodiscard]] PixelRect rect() const { return rect_; }
  // 0 … 1 within the rectangle, from its bottom-left; (0.5, 0.5) is the centre.
  [[nodiscard]] Vector2 pivot() const { return pivot_; }
  [[nodiscard]] float pixelsPerUnit() const { return pixelsPerUnit_; }
  [[nodiscard]] const SpriteBorder& border() const { return border_; }
  // Size in world units.
  [[nodiscard]] Vector2 size() const {
    return {static_cast<float>(rect_.w) / pixelsPerUnit_,
            static_cast<float>(rect_.h) / pixelsPerUnit_};
  }
  // Alpha (0 … 255) of a texel given from the rectangle's bottom-left; 0 outside.
  [[nodiscard]] int alphaAt(int x, int y) const;
  // Every texel of the rectangle is fully opaque (a mask of it is a plain rectangle).
  [[nodiscard]] bool opaque() const { return opaque_; }
  // Stands in for an image that could not be loaded; problem() says why.
  [[nodiscard]] virtual bool isPlaceholder() const { return false; }
  [[nodiscard]] virtual const std::string& problem() const;

 private:
  std::shared_ptr<const ImageData> image_;
  PixelRect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  SpriteBorder border_;
  bool opaque_ = false;
};

// A magenta and black checker shown where a sprite is missing (loaded per path, so the dump and
// the log still name the path that was asked for).
class PlaceholderSprite : public Sprite {
 public:
  explicit PlaceholderSprite(std::string problem);
  [[nodiscard]] bool isPlaceholder() const override { return true; }
  [[nodiscard]] const std::string& problem() const override { return problem_; }

 private:
  std::string problem_;
};

// A sheet: one image cut into named frames ("Sheets/Hero" is Sheets/Hero.sheet.json).
class SpriteSheet : public Asset {
 public:
  struct Frame {
    std::string name;
    PixelRect rect;
    Vector2 pivot{0.5f, 0.5f};
    SpriteBorder border;
  };

  SpriteSheet(std::shared_ptr<const ImageData> image, std::vector<Frame> frames,
              float pixelsPerUnit);
  [[nodiscard]] const std::shared_ptr<const ImageData>& image() const { return image_; }
  [[nodiscard]] const std::vector<Frame>& frames() const { return frames_; }
  [[nodiscard]] float pixelsPerUnit() const { return pixelsPerUnit_; }
  [[nodiscard]] const Frame* find(std::string_view name) const;

  // Reads a sheet description; `file` names it in errors, `image` is the decoded picture.
  [[nodiscard]] static std::unique_ptr<SpriteSheet> parse(std::string_view text,
                                                          const std::string& file,
                                                          std::shared_ptr<const ImageData> image,
                                                          std::string& why);
  // The image file a sheet description names (a plain file name beside the sheet).
  [[nodiscard]] static std::optional<std::string> imageName(std::string_view text,
                                                            const std::string& file,
                                                            std::string& why);

 private:
  std::shared_ptr<const ImageData> image_;
  std::vector<Frame> frames_;
  float pixelsPerUnit_;
};

// The loaders for Sprite, PlaceholderSprite and SpriteSheet (installed for every world at
// start-up; call it yourself only for an Assets made before this library was loaded).
void installSpriteLoaders(Assets& assets);

struct FieldReadContext;
struct RefRemap;
template <class T, class>
struct FieldIO;

// Sprite fields in scene files: a missing image becomes a logged placeholder (see the top).
template <>
struct FieldIO<Ref<Sprite>, void> {
  static void read(const nlohmann::json& j, Ref<Sprite>& v, FieldReadContext& c);
  static nlohmann::json write(const Ref<Sprite>& v);
  static void remap(Ref<Sprite>&, const RefRemap&) {}
};

}  // namespace engine
