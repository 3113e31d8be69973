/*
 * Builds a mesh from the element's fields and draws it scaled into the rectangle. The mesh is made
 * once, on waking or by an explicit rebuild(), and kept, so edits to shape, colours or custom
 * lists do not show until rebuild() runs. Spin, fill, light and shading are read afresh as they
 * are used and need no rebuild.
 */
#include "engine/render/ui/mesh_image.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Marking the mesh as built keeps awake() from replacing one handed over before the element wakes.
void MeshImage::setMesh(Mesh mesh) {
  mesh_ = std::move(mesh);
  built_ = true;
}

void MeshImage::rebuild() {
  const std::string where = gameObject() ? gameObject()->path() + ": MeshImage" : "MeshImage";
  switch (shape) {
    case MeshShape::Die: mesh_ = dieMesh(); break;
    case MeshShape::Box: mesh_ = boxMesh({1, 1, 1}, faceColor); break;
    case MeshShape::Gem:
      if (sides < 3 || sides > 32)
        Log::error(where + ".sides " + std::to_string(sides) + " is outside 3 … 32; " +
                   std::to_string(std::clamp(sides, 3, 32)) + " is used");
      mesh_ = gemMesh(sides, faceColor);
      break;
    case MeshShape::Custom: {
      mesh_ = {};
      // Face corners are stored as 16-bit indices, hence the limit. Leaving here keeps the mesh
      // empty.
      if (vertices.size() > 65535) {
        Log::error(where + ".vertices: " + std::to_string(vertices.size()) +
                   " vertices, more than 65535; nothing is drawn");
        break;
      }
      mesh_.vertices = vertices;
      for (std::size_t i = 0; i < faces.size(); ++i) {
        const MeshFaceData& f = faces[i];
        // Checked before the narrowing casts below, which would turn an index such as 65536 into
        // 0. A bad face is dropped alone; the others are kept.
        bool ok = std::all_of(f.corners.begin(), f.corners.end(), [&](int c) {
          return c >= 0 && static_cast<std::size_t>(c) < vertices.size();
        });
        if (!ok) {
          Log::error(where + ".faces[" + std::to_string(i) + "].corners names a vertex outside 0 … " +
                     std::to_string(static_cast<long>(vertices.size()) - 1) + "; the face is skipped");
          continue;
        }
        mesh_.faces.push_back({{static_cast<std::uint16_t>(f.corners[0]),
                                static_cast<std::uint16_t>(f.corners[1]),
                                static_cast<std::uint16_t>(f.corners[2])},
                               f.color});
      }
      break;
    }
  }
  if (shadeSteps < 1 || shadeSteps > 8)
    Log::error(where + ".shadeSteps " + std::to_string(shadeSteps) + " is outside 1 … 8; " +
               std::to_string(std::clamp(shadeSteps, 1, 8)) + " is used");
  built_ = true;
}

void MeshImage::awake() {
  Graphic::awake();
  if (!built_) rebuild();
}

void MeshImage::update() {
  if (spin == Vector3{}) return;
  float dt = world().time().deltaTime;
  Vector3 step = spin * dt;
  // The new step goes on the left, so it turns about the element's fixed axes, not the mesh's
  // turned ones. Normalizing each time stops rounding errors from building up.
  spun_ = (Quaternion::euler(step) * spun_).normalized();
}

void MeshImage::drawUi(DrawContext& context, const Rect& rect) {
  Color c = drawColor();
  if (c.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
  float radius = mesh_.radius();
  // Written as a negation so that a NaN radius is turned away too, before the division below.
  if (!(radius > 0)) return;
  MeshView view;
  view.rotation = turn();
  view.centre = {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
  // Scale is pixels per mesh unit: a 200 by 100 rectangle with fill 0.9 and radius 1.5 gives 50 *
  // 0.9 / 1.5 = 30.
  view.scale = std::min(rect.width, rect.height) * 0.5f * std::clamp(fill, 0.0f, 4.0f) / radius;
  view.light = light;
  // rebuild() only logs a value out of range and leaves the field alone, so it is limited here at
  // each draw.
  view.shadeSteps = std::clamp(shadeSteps, 1, 8);
  view.ambient = ambient;
  view.outline = outline;
  view.tint = c;
  view.usePalette = usePalette;
  drawMesh(context, mesh_, view);
}

PAWPARADE_REGISTER_COMPONENT(engine::MeshImage, "Engine.MeshImage");

}  // namespace engine
