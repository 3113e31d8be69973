#pragma once
// The renderer: a FrameSystem whose render phase lays out the UI canvases, runs the UI's input
// (focus, clicks, scrolling), then has every camera draw (lowest depth first) and shows the
// canvas in the window; and the RenderService and UiEvents services of the world.
//
//   auto render = std::make_unique<engine::RenderSystem>(world, std::move(backend));
//   ...                       // it joins the world at once and leaves it when destroyed,
//   render.reset();           // so destroy it before the world
//
// Without a backend it still lays out, runs the UI and animates nothing less; it only draws no
// pictures (capture then says so).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/ui/ui_events.hpp"

namespace engine {

class Camera;
class Canvas;
class Selectable;

class RenderSystem : public FrameSystem, public RenderService, public ComponentWatcher {
 public:
  RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void render(World& world) override;
  // Shows the last drawn frame again (the window was uncovered while the loop is paused).
  void presentAgain();

  // RenderService
  [[nodiscard]] Viewport viewport() const override;
  [[nodiscard]] bool fullscreen() const override;
  void setFullscreen(bool on) override;
  [[nodiscard]] std::shared_ptr<ImageData> captureFrame(bool logical, std::string* why) override;
  [[nodiscard]] bool saveScreenshot(const std::filesystem::path& file, std::string* why) override;
  [[nodiscard]] RenderStats lastFrameStats() const override { return stats_; }
  [[nodiscard]] const std::vector<Camera*>& cameras() const override { return allCameras_; }
  void afterDrawing(std::function<void()> fn) override { after_.push_back(std::move(fn)); }

  [[nodiscard]] UiEvents& ui() { return ui_; }
  [[nodiscard]] RenderBackend* backend() const { return backend_.get(); }
  // The UI's pointer targets of the last frame, in drawing order.
  [[nodiscard]] const std::vector<UiHit>& uiHits() const { return hits_; }

 private:
  // ComponentWatcher: the cameras and canvases are kept as they come and go.
  void componentAdded(Component& c) override;
  void componentRemoved(Component& c) override;
  // The live cameras (by depth) and canvases (in creation order) of this frame.
  void gather(std::vector<Camera*>& cameras, std::vector<Canvas*>& canvases) const;
  void draw(World& world, const std::vector<Camera*>& cameras, Camera* mainCamera);
  void prepareUi(const std::vector<Camera*>& cameras, const std::vector<Canvas*>& canvases,
                 Camera* mainCamera);

  World& world_;
  std::unique_ptr<RenderBackend> backend_;
  UiEvents ui_;
  RenderStats stats_;
  std::vector<UiHit> hits_;
  std::vector<Selectable*> selectables_;
  std::vector<Canvas*> overlays_;
  std::vector<Camera*> allCameras_;   // creation order, live or not
  std::vector<Canvas*> allCanvases_;  // creation order, live or not
  std::vector<Camera*> frameCameras_;
  std::vector<Canvas*> frameCanvases_;
  std::vector<std::function<void()>> after_;
};

}  // namespace engine
