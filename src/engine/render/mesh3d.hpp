#pragma once
// Small flat-shaded 3D meshes drawn as pixel art (the dice, the jewels). A mesh is seen straight
// along +z (the cameras' axis, so smaller z is nearer the viewer) and projected orthographically:
// faces turned away are dropped, the rest are painted far to near, every corner lands on a whole
// canvas pixel and each face gets one of a few light steps, taken from the game's palette, so a
// turning die looks drawn rather than rendered.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/draw_context.hpp"

namespace engine {

// A triangle; its corners run counter-clockwise seen from outside the mesh.
struct MeshFace {
  std::array<std::uint16_t, 3> corners{};
  Color color = Color::white();
};

struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<MeshFace> faces;

  // Adds a vertex and returns its index.
  std::uint16_t vertex(Vector3 p);
  void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, Color color);
  // A convex polygon (a fan from the first corner), counter-clockwise seen from outside.
  void polygon(std::span<const Vector3> corners, Color color);
  // The largest distance of a vertex from the origin (0 for an empty mesh).
  [[nodiscard]] float radius() const;
  // Faces that name a vertex the mesh lacks; the drawer skips them.
  [[nodiscard]] bool faceValid(const MeshFace& f) const;
};

struct MeshView {
  Quaternion rotation;              // the mesh's turn
  Vector2 centre;                   // where its origin goes, in the drawing object's own units
  float scale = 1;                  // units of the drawing object per mesh unit
  float depth = 0;                  // orders several meshes: larger is farther
  Vector3 light{-0.25f, 0.75f, -0.6f};  // towards the light (up, a little left, in front)
  int shadeSteps = 3;               // light levels a face can take (1 … 8)
  float ambient = 0.45f;            // light of a face turned from the light (0 … 1)
  Color outline = Color::clear();   // drawn a pixel around the silhouette unless clear
  Color tint = Color::white();      // multiplies every face's colour (alpha included)
  bool usePalette = true;           // shades snap to the game's palette
  int pixelSize = 1;                // corners snap to this many canvas pixels (2: the art baked 2×)
};

// One face as it is painted: its corners in canvas pixels (whole numbers, y down).
struct ProjectedFace {
  std::array<Vector2, 3> corners;
  Color color;
  float depth = 0;     // the face's mean z after turning; larger is farther
  std::uint32_t face = 0;  // index in the mesh's faces
  int shade = 0;       // 0 … shadeSteps − 1, brightest last
};

// Where a drawing lands: the drawing object's own units to canvas pixels and back (the context's
// camera and object matrix, or plain pixels in tests).
struct MeshProjector {
  Matrix4 world;                 // the object's local-to-world matrix
  const Camera* camera = nullptr;  // null: an overlay, world units are canvas pixels
  [[nodiscard]] Vector2 toCanvas(Vector2 local) const;
  [[nodiscard]] Vector2 toWorld(Vector2 canvas) const;  // of a canvas pixel, in world units
  [[nodiscard]] static MeshProjector of(const DrawContext& context);
};

// The game's opaque palette colours (art/palette.art), which shades snap to.
[[nodiscard]] std::span<const Color> gamePalette();
// The palette colour nearest to c, lightness and hue apart; c's alpha is kept.
[[nodiscard]] Color nearestPaletteColor(Color c);
// A face colour lit at step `shade` of `steps` (0 darkest): darkened towards the warm outline
// brown rather than black, then snapped to the palette when asked.
[[nodiscard]] Color shadeColor(Color base, int shade, int steps, float ambient, bool palette);

// The visible faces of a mesh in painting order (far first), corners snapped to canvas pixels.
[[nodiscard]] std::vector<ProjectedFace> projectMesh(const Mesh& mesh, const MeshView& view,
                                                     const MeshProjector& projector);
void drawMesh(DrawContext& context, const Mesh& mesh, const MeshView& view);
// Several meshes in one picture: the farther (larger depth) whole mesh first.
struct MeshInstance {
  const Mesh* mesh = nullptr;
  MeshView view;
};
void drawMeshes(DrawContext& context, std::span<const MeshInstance> meshes);

// ---- builders ------------------------------------------------------------------------------

// A box of half-extents `half` about the origin, one colour.
[[nodiscard]] Mesh boxMesh(Vector3 half, Color color);

// Which way the face with n pips points, for n = 1 … 6 (opposite faces sum to seven). The
// default, where the dice bowl's face markers sit: 1 towards the viewer (−z), 6 away, 2 right,
// 5 left, 3 up, 4 down.
using DieLayout = std::array<Vector3, 6>;
[[nodiscard]] DieLayout defaultDieLayout();
struct DieStyle {
  Color body{1.0f, 0.957f, 0.863f};   // cream
  Color pip{0.227f, 0.165f, 0.102f};  // outline brown
  Color one{0.831f, 0.290f, 0.384f};  // the single pip, red
  float bevel = 0.18f;                // corners cut off, as a fraction of the half side
  float pipRadius = 0.2f;             // of the half side
  bool allSix = false;                // six pips on every face (the loaded dice)
  bool squarePips = false;            // square pips, which stay clean on a coarse pixel grid
};
// A die of side 2 (−1 … 1) with its pips (octagons, or squares) standing a little proud of the
// faces, so they are painted after the face under them. The corners are cut off (small triangles), which keeps
// its outline round as it turns.
[[nodiscard]] Mesh dieMesh(const DieLayout& layout = defaultDieLayout(), const DieStyle& style = {});
// Where the pips of face n (1 … 6) sit on a face, in the face's own 2D frame (−1 … 1).
[[nodiscard]] std::vector<Vector2> diePips(int n);

// A cut gem: a crown of `sides` facets over a pointed pavilion, radius 1 about the origin,
// seen from its table along −z. colour is the body; the table is lighter.
[[nodiscard]] Mesh gemMesh(int sides, Color color, float tableRadius = 0.55f, float crown = 0.35f,
                           float pavilion = 0.8f);

}  // namespace engine
