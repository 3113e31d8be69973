#pragma once
// What a drawable component gets while a camera draws it: drawing in world units, which the
// context projects through the camera onto the canvas. Components describe their picture with
// these calls and never see the backend.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include "engine/render/enum_names.hpp"

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class Camera;

// Alignment of text in its rectangle, as in the content's data.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
};

struct TextStyle {
  int fontSize = 14;   // pixels of the canvas at 1×
  std::string family;  // empty: the game's font
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;      // break lines at the rectangle's width
  bool truncate = true;  // drop lines that do not fit the rectangle's height
  float lineSpacing = 1;
  bool operator==(const TextStyle&) const = default;
};

struct WorldVertex {
  Vector2 position;  // world units
  Color color;
  Vector2 uv;  // 0 … 1 across the whole image, origin top-left
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;
  // The camera drawing now; null while an overlay canvas draws.
  [[nodiscard]] virtual const Camera* camera() const = 0;
  // Local-to-world matrix of the object being drawn.
  [[nodiscard]] virtual const Matrix4& worldMatrix() const = 0;

  // The rectangle `src` of an image stretched over four world corners: top-left, top-right,
  // bottom-right, bottom-left of the picture. A null image fills the corners with the colour.
  virtual void image(const ImageData* image, PixelRect src, const Vector3 corners[4],
                     Color color) = 0;
  // Triangles (three vertices each), textured when image is set.
  virtual void triangles(const ImageData* image, std::span<const WorldVertex> vertices) = 0;
  // A text label laid out in the rectangle of four world corners (as for image). `owner` keys
  // the cache that keeps the label's pixels until its text or style changes.
  virtual void text(ObjectId owner, std::string_view text, const TextStyle& style,
                    const Vector3 corners[4], Color color, const std::string& objectPath) = 0;

  // A sprite at a world matrix: its pivot at the matrix's origin, pixelsPerUnit texels a unit.
  void sprite(const Sprite& sprite, const Matrix4& world, Color color, bool flipX = false,
              bool flipY = false);
};

}  // namespace engine
