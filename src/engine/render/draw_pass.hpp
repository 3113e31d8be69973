#pragma once
// Inside the renderer: projecting world units onto the canvas, the DrawContext that components
// draw through, and the passes over the scene (sprites by camera, UI canvases).

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/ui/ui_events.hpp"

namespace engine {

class Canvas;
class Selectable;

namespace detail {

// World units to canvas pixels: a camera's view, or an overlay canvas (whose units are pixels).
struct Projection {
  Vector2 eye;
  float k = 1;  // pixels per world unit
  [[nodiscard]] Vector2 toLogical(Vector3 w) const {
    return {(w.x - eye.x) * k + kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - (w.y - eye.y) * k};
  }
  [[nodiscard]] static Projection of(const Camera& camera) {
    return {camera.transform().position().xy(), camera.pixelsPerUnit()};
  }
  [[nodiscard]] static Projection overlay() {
    return {{kCanvasWidth * 0.5f, kCanvasHeight * 0.5f}, 1};
  }
};

class Context : public DrawContext {
 public:
  Context(RenderBackend& backend, const Camera* camera, Projection projection, RenderStats& stats)
      : backend_(backend), camera_(camera), projection_(projection), stats_(stats) {}

  [[nodiscard]] const Camera* camera() const override { return camera_; }
  [[nodiscard]] const Matrix4& worldMatrix() const override { return matrix_; }
  void setMatrix(const Matrix4& m) { matrix_ = m; }
  [[nodiscard]] const Projection& projection() const { return projection_; }
  [[nodiscard]] RenderBackend& backend() { return backend_; }
  [[nodiscard]] RenderStats& stats() { return stats_; }

  void image(const ImageData* image, PixelRect src, const Vector3 corners[4], Color color) override;
  void triangles(const ImageData* image, std::span<const WorldVertex> vertices) override;
  void text(ObjectId owner, std::string_view text, const TextStyle& style, const Vector3 corners[4],
            Color color, const std::string& objectPath) override;

 private:
  RenderBackend& backend_;
  const Camera* camera_;
  Projection projection_;
  RenderStats& stats_;
  Matrix4 matrix_;
  std::vector<VertexDraw> scratch_;
};

// The local-to-world matrix from the root down (what Transform computes, one object at a time).
[[nodiscard]] Matrix4 localMatrix(const Transform& t);

// Every camera's sprites, particles and canvases in sorting order.
void drawCameraScene(World& world, Camera& camera, Camera* mainCamera, Context& context);
// One canvas's elements in hierarchy order.
void drawCanvas(Canvas& canvas, Context& context);
// Lays a canvas out (layout groups, scrolling limits) and lists its pointer targets and buttons.
void prepareCanvas(Canvas& canvas, const Projection& projection, std::vector<UiHit>& hits,
                   std::vector<Selectable*>& selectables);

}  // namespace detail
}  // namespace engine
