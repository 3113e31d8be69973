#pragma once
// A UI element that draws a small 3D mesh (a die, a box, a cut gem, or one written out in the
// file) fitted into its rectangle, flat-shaded in the game's palette (engine/render/mesh3d.hpp).
// `color` tints every face; `spin` turns it (degrees a second about x, y and z).

#include <array>
#include <vector>

#include "engine/render/enum_names.hpp"
#include "engine/render/mesh3d.hpp"
#include "engine/render/ui/graphic.hpp"

namespace engine {

enum class MeshShape { Die, Box, Gem, Custom };

template <>
struct EnumNames<MeshShape> {
  static constexpr std::array<const char*, 4> names{"Die", "Box", "Gem", "Custom"};
};

// A face of a mesh written in a file: three vertex indices, counter-clockwise seen from outside.
struct MeshFaceData {
  std::array<int, 3> corners{};
  Color color = Color::white();
  template <class V>
  void fields(V& v) {
    v("corners", corners);
    v("color", color);
  }
};

class MeshImage : public Graphic {
 public:
  MeshShape shape = MeshShape::Die;
  Color faceColor{0.353f, 0.690f, 0.910f};  // Box and Gem: the body
  int sides = 8;                            // Gem: facets round the crown (3 … 32)
  std::vector<Vector3> vertices;            // Custom
  std::vector<MeshFaceData> faces;          // Custom
  Vector3 rotation{};                       // Euler degrees
  Vector3 spin{};                           // degrees a second
  float fill = 0.9f;  // the mesh's radius as a share of half the rectangle's smaller side
  Vector3 light{-0.25f, 0.75f, -0.6f};
  int shadeSteps = 3;
  float ambient = 0.45f;
  Color outline = Color::clear();
  bool usePalette = true;

  template <class V>
  void fields(V& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("shape", shape);
    v("faceColor", faceColor);
    v("sides", sides);
    v("vertices", vertices);
    v("faces", faces);
    v("rotation", rotation);
    v("spin", spin);
    v("fill", fill);
    v("light", light);
    v("shadeSteps", shadeSteps);
    v("ambient", ambient);
    v("outline", outline);
    v("usePalette", usePalette);
  }

  // Code may hand over its own mesh instead (it replaces the shape until the next rebuild()).
  void setMesh(Mesh mesh);
  // Makes the mesh again from the fields (after changing shape, colours or the custom lists).
  void rebuild();
  [[nodiscard]] const Mesh& mesh() const { return mesh_; }
  // The turn as drawn: `rotation`, then what `spin` has added since the element woke.
  [[nodiscard]] Quaternion turn() const { return (spun_ * Quaternion::euler(rotation)).normalized(); }

  void awake() override;
  void update() override;
  void drawUi(DrawContext& context, const Rect& rect) override;

 private:
  Mesh mesh_;
  Quaternion spun_;
  bool built_ = false;
};

}  // namespace engine
