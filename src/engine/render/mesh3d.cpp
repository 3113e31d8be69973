#include "engine/render/mesh3d.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/render/camera.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

namespace {

constexpr Color rgb(int hex) {
  return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, 1};
}

// The opaque colours of art/palette.art, in its order (a test keeps the two the same).
constexpr Color kPalette[] = {
    rgb(0x3a2a1a), rgb(0x1e1410), rgb(0x2a1a18), rgb(0xfff4dc), rgb(0xffffff), rgb(0xf2dfb8),
    rgb(0x5a3a22), rgb(0x7cc45a), rgb(0x5aa04a), rgb(0xa8dc70), rgb(0x3e7a3c), rgb(0x2c5234),
    rgb(0xcfe8b0), rgb(0x8a5a34), rgb(0x5e3a22), rgb(0xb07a48), rgb(0xd8a868), rgb(0xe6c88e),
    rgb(0xc8a06a), rgb(0xf4e0a8), rgb(0xdcbc80), rgb(0x5ab0e8), rgb(0x3a86c8), rgb(0x9ad8f8),
    rgb(0xe8f8ff), rgb(0xaaa6a0), rgb(0x7c7872), rgb(0xd2cdc4), rgb(0x55504c), rgb(0xd8604a),
    rgb(0xa8403a), rgb(0xf08868), rgb(0xf8d040), rgb(0xd8a020), rgb(0xfff08a), rgb(0xfcd8b0),
    rgb(0xe8b088), rgb(0x8a4a2a), rgb(0x5e3020), rgb(0x5a88d8), rgb(0x34589a), rgb(0xf38aa0),
    rgb(0xd44a62), rgb(0x8ab0f0), rgb(0xb890e0), rgb(0xffe070), rgb(0xf0b030), rgb(0xf29aa0),
};

// Shadows go towards the outline brown, as the hand-drawn art's do.
constexpr Color kShadow = rgb(0x3a2a1a);

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The outward normal of a triangle whose corners run counter-clockwise seen from outside, with
// the viewer looking along +z (a left-handed frame: x right, y up).
Vector3 outwardNormal(Vector3 a, Vector3 b, Vector3 c) { return Vector3::cross(c - a, b - a); }

float signedArea(const std::array<Vector2, 3>& p) {
  return (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
}

// Adds a convex polygon of a mesh that is convex about its origin, turned so that it faces away
// from the origin whatever order the corners were listed in.
void outwardPolygon(Mesh& mesh, std::vector<Vector3> corners, Color color) {
  if (corners.size() < 3) return;
  Vector3 centre;
  for (Vector3 p : corners) centre += p;
  centre = centre / static_cast<float>(corners.size());
  if (Vector3::dot(outwardNormal(corners[0], corners[1], corners[2]), centre) < 0)
    std::reverse(corners.begin(), corners.end());
  mesh.polygon(corners, color);
}

// Two directions across a face with outward normal n, so that (u, v) runs counter-clockwise
// seen from outside.
void faceFrame(Vector3 n, Vector3& u, Vector3& v) {
  Vector3 r = std::fabs(n.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
  u = (r - n * Vector3::dot(r, n)).normalized();
  v = Vector3::cross(u, n);
}

}  // namespace

std::uint16_t Mesh::vertex(Vector3 p) {
  vertices.push_back(p);
  return static_cast<std::uint16_t>(vertices.size() - 1);
}

void Mesh::triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, Color color) {
  faces.push_back({{a, b, c}, color});
}

void Mesh::polygon(std::span<const Vector3> corners, Color color) {
  if (corners.size() < 3) return;
  std::uint16_t first = vertex(corners[0]);
  std::uint16_t prev = vertex(corners[1]);
  for (std::size_t i = 2; i < corners.size(); ++i) {
    std::uint16_t next = vertex(corners[i]);
    triangle(first, prev, next, color);
    prev = next;
  }
}

float Mesh::radius() const {
  float r = 0;
  for (Vector3 p : vertices) r = std::max(r, p.length());
  return r;
}

bool Mesh::faceValid(const MeshFace& f) const {
  return std::all_of(f.corners.begin(), f.corners.end(),
                     [&](std::uint16_t i) { return i < vertices.size(); });
}

Vector2 MeshProjector::toCanvas(Vector2 local) const {
  Vector3 w = world.transformPoint({local.x, local.y, 0});
  if (camera) return camera->worldToLogical(w);
  return {w.x, kCanvasHeight - w.y};
}

Vector2 MeshProjector::toWorld(Vector2 canvas) const {
  if (camera) return camera->logicalToWorld(canvas).xy();
  return {canvas.x, kCanvasHeight - canvas.y};
}

MeshProjector MeshProjector::of(const DrawContext& context) {
  return {context.worldMatrix(), context.camera()};
}

std::span<const Color> gamePalette() { return kPalette; }

Color nearestPaletteColor(Color c) {
  Color best = c;
  float bestD = 1e9f;
  // Compared as lightness and colour apart, the colour weighing more, so that a shade keeps its
  // hue (a red facet darkens to a deeper red, not to grey stone of the same lightness).
  auto split = [](Color x) {
    float y = 0.299f * x.r + 0.587f * x.g + 0.114f * x.b;
    return Vector3{y, x.b - y, x.r - y};
  };
  Vector3 sc = split(c);
  for (const Color& p : kPalette) {
    Vector3 d = split(p) - sc;
    float dist = d.x * d.x + 1.5f * (d.y * d.y + d.z * d.z);
    if (dist < bestD) {
      bestD = dist;
      best = p;
    }
  }
  return best.withAlpha(c.a);
}

Color shadeColor(Color base, int shade, int steps, float ambient, bool palette) {
  steps = std::clamp(steps, 1, 8);
  shade = std::clamp(shade, 0, steps - 1);
  float a = clamp01(ambient);
  float lit = steps == 1 ? 1.0f : a + (1 - a) * static_cast<float>(shade) / (steps - 1);
  Color c = mix(kShadow.withAlpha(base.a), base, lit);
  return palette ? nearestPaletteColor(c) : c;
}

std::vector<ProjectedFace> projectMesh(const Mesh& mesh, const MeshView& view,
                                       const MeshProjector& projector) {
  std::vector<ProjectedFace> out;
  if (!(view.scale > 0) || !std::isfinite(view.scale)) return out;
  int steps = std::clamp(view.shadeSteps, 1, 8);
  const float grid = static_cast<float>(std::clamp(view.pixelSize, 1, 8));
  Vector3 light = view.light.normalized();
  Quaternion rot = view.rotation.normalized();

  struct Shade {
    Color base;
    int shade;
    Color color;
  };
  std::vector<Shade> shades;
  std::vector<Vector3> turned(mesh.vertices.size());
  std::vector<Vector2> canvas(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    turned[i] = rot * mesh.vertices[i];
    Vector2 local = view.centre + turned[i].xy() * view.scale;
    Vector2 c = projector.toCanvas(local);
    // Whole pixels, so the edges step like drawn pixel art and neighbouring faces meet exactly.
    canvas[i] = {std::round(c.x / grid) * grid, std::round(c.y / grid) * grid};
  }

  for (std::uint32_t fi = 0; fi < mesh.faces.size(); ++fi) {
    const MeshFace& f = mesh.faces[fi];
    if (!mesh.faceValid(f)) continue;
    Vector3 a = turned[f.corners[0]], b = turned[f.corners[1]], c = turned[f.corners[2]];
    Vector3 n = outwardNormal(a, b, c).normalized();
    if (!(n.z < -1e-4f)) continue;  // turned away, or seen edge-on
    ProjectedFace p;
    p.corners = {canvas[f.corners[0]], canvas[f.corners[1]], canvas[f.corners[2]]};
    // A sliver that snapping has flattened to nothing is not drawn.
    if (!(std::fabs(signedArea(p.corners)) > 0)) continue;
    float lit = clamp01(Vector3::dot(n, light));
    p.shade = std::min(steps - 1, static_cast<int>(lit * steps));
    // A mesh has a few colours and a few steps: each pair is looked up in the palette once.
    auto known = std::find_if(shades.begin(), shades.end(), [&](const Shade& k) {
      return k.shade == p.shade && k.base == f.color;
    });
    if (known == shades.end()) {
      shades.push_back({f.color, p.shade,
                        shadeColor(multiply(f.color, view.tint), p.shade, steps, view.ambient, view.usePalette)});
      known = shades.end() - 1;
    }
    p.color = known->color;
    p.depth = (a.z + b.z + c.z) / 3;
    p.face = fi;
    out.push_back(p);
  }
  // Far first; at equal depth the mesh's own order (a decal listed after its face stays on top).
  std::stable_sort(out.begin(), out.end(),
                   [](const ProjectedFace& x, const ProjectedFace& y) { return x.depth > y.depth; });
  return out;
}

namespace {

// Untextured triangles are drawn without blending; see-through faces (a shadow, a faded tint)
// go through one white texel, which blends.
const ImageData* whiteTexel() {
  static const std::shared_ptr<ImageData> texel = ImageData::create(1, 1, {255, 255, 255, 255});
  return texel.get();
}

void paint(DrawContext& context, const MeshProjector& projector,
           const std::vector<ProjectedFace>& faces, const MeshView& view,
           std::vector<WorldVertex>& verts) {
  verts.clear();
  bool seeThrough = false;
  auto put = [&](Vector2 canvasPoint, Color c) {
    seeThrough = seeThrough || c.a < 1;
    verts.push_back({projector.toWorld(canvasPoint), c, {0.5f, 0.5f}});
  };
  if (view.outline.a > 0) {
    // The silhouette one pixel wider all round: the faces in the outline colour, shifted.
    static constexpr Vector2 kShifts[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const float grid = static_cast<float>(std::clamp(view.pixelSize, 1, 8));
    for (Vector2 s : kShifts)
      for (const ProjectedFace& f : faces)
        for (Vector2 p : f.corners) put(p + s * grid, view.outline);
  }
  for (const ProjectedFace& f : faces)
    for (Vector2 p : f.corners) put(p, f.color);
  if (!verts.empty()) context.triangles(seeThrough ? whiteTexel() : nullptr, verts);
}

}  // namespace

void drawMesh(DrawContext& context, const Mesh& mesh, const MeshView& view) {
  MeshProjector projector = MeshProjector::of(context);
  std::vector<WorldVertex> verts;
  paint(context, projector, projectMesh(mesh, view, projector), view, verts);
}

void drawMeshes(DrawContext& context, std::span<const MeshInstance> meshes) {
  std::vector<const MeshInstance*> order;
  for (const MeshInstance& m : meshes)
    if (m.mesh) order.push_back(&m);
  std::stable_sort(order.begin(), order.end(), [](const MeshInstance* a, const MeshInstance* b) {
    return a->view.depth > b->view.depth;
  });
  MeshProjector projector = MeshProjector::of(context);
  std::vector<WorldVertex> verts;
  for (const MeshInstance* m : order)
    paint(context, projector, projectMesh(*m->mesh, m->view, projector), m->view, verts);
}

// ---- builders ------------------------------------------------------------------------------

Mesh boxMesh(Vector3 half, Color color) {
  Mesh mesh;
  static constexpr Vector3 kAxes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vector3 n : kAxes) {
    Vector3 u, v;
    faceFrame(n, u, v);
    auto at = [&](float x, float y) { return Vector3::scale(n + u * x + v * y, half); };
    std::vector<Vector3> quad{at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
    outwardPolygon(mesh, quad, color);
  }
  return mesh;
}

DieLayout defaultDieLayout() {
  return {Vector3{0, 0, -1}, Vector3{1, 0, 0},  Vector3{0, 1, 0},
          Vector3{0, -1, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, 1}};
}

std::vector<Vector2> diePips(int n) {
  constexpr float o = 0.5f;
  switch (n) {
    case 1: return {{0, 0}};
    case 2: return {{-o, o}, {o, -o}};
    case 3: return {{-o, o}, {0, 0}, {o, -o}};
    case 4: return {{-o, o}, {o, o}, {-o, -o}, {o, -o}};
    case 5: return {{-o, o}, {o, o}, {0, 0}, {-o, -o}, {o, -o}};
    case 6: return {{-o, o}, {o, o}, {-o, 0}, {o, 0}, {-o, -o}, {o, -o}};
    default: return {};
  }
}

Mesh dieMesh(const DieLayout& layout, const DieStyle& style) {
  Mesh mesh;
  float b = std::clamp(style.bevel, 0.0f, 0.9f);
  float k = 1 - b;
  // The faces: octagons (squares with their corners cut), then their pips.
  for (int face = 0; face < 6; ++face) {
    Vector3 n = layout[face].normalized();
    Vector3 u, v;
    faceFrame(n, u, v);
    auto at = [&](float x, float y, float lift = 1) { return n * lift + u * x + v * y; };
    std::vector<Vector3> octagon{at(1, -k), at(1, k),   at(k, 1),   at(-k, 1),
                                 at(-1, k), at(-1, -k), at(-k, -1), at(k, -1)};
    outwardPolygon(mesh, octagon, style.body);
    const bool single = face == 0 && !style.allSix;
    Color pipColor = single ? style.one : style.pip;
    float r = std::clamp(style.pipRadius, 0.02f, 0.4f) * (single ? 1.35f : 1.0f);
    for (Vector2 c : diePips(style.allSix ? 6 : face + 1)) {
      // A pip a hair above the face, so that it is painted after it.
      std::vector<Vector3> pip;
      const int corners = style.squarePips ? 4 : 8;
      for (int i = 0; i < corners; ++i) {
        float a = (180.0f / corners + 360.0f / corners * i) * kDegToRad;
        float reach = style.squarePips ? r * std::numbers::sqrt2_v<float> : r;
        pip.push_back(at(c.x * k + std::cos(a) * reach, c.y * k + std::sin(a) * reach, 1.01f));
      }
      outwardPolygon(mesh, pip, pipColor);
    }
  }
  // The eight cut corners.
  if (b > 0) {
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
          auto x = static_cast<float>(sx), y = static_cast<float>(sy), z = static_cast<float>(sz);
          outwardPolygon(mesh, {{x * k, y, z}, {x, y * k, z}, {x, y, z * k}}, style.body);
        }
  }
  return mesh;
}

Mesh gemMesh(int sides, Color color, float tableRadius, float crown, float pavilion) {
  Mesh mesh;
  sides = std::clamp(sides, 3, 32);
  tableRadius = std::clamp(tableRadius, 0.05f, 0.95f);
  crown = std::max(crown, 0.01f);
  pavilion = std::max(pavilion, 0.01f);
  Color table = mix(color, Color::white(), 0.35f);
  auto ring = [&](float radius, float z, int i) {
    float a = (90.0f + 360.0f * i / sides) * kDegToRad;
    return Vector3{std::cos(a) * radius, std::sin(a) * radius, z};
  };
  std::vector<Vector3> top;
  for (int i = 0; i < sides; ++i) top.push_back(ring(tableRadius, -crown, i));
  outwardPolygon(mesh, top, table);
  for (int i = 0; i < sides; ++i) {
    int j = (i + 1) % sides;
    outwardPolygon(mesh, {ring(tableRadius, -crown, i), ring(tableRadius, -crown, j), ring(1, 0, j),
                          ring(1, 0, i)},
                   color);
    outwardPolygon(mesh, {ring(1, 0, i), ring(1, 0, j), Vector3{0, 0, pavilion}}, color);
  }
  return mesh;
}

}  // namespace engine
