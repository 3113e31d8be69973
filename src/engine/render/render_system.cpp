/*
 * Turns the world's cameras and canvases into one finished frame. The component watcher keeps both
 * lists current; render() filters them to the live ones, lays out the UI, feeds the resulting hit
 * and selectable lists to the UI's input, and lays out again if that ran anything. Only then does
 * draw() run, cameras first and overlays on top, followed by the work queued with afterDrawing().
 * Without a backend the drawing is skipped and the other steps still run.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/component_kind.hpp"
#include "engine/render/draw_pass.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/canvas.hpp"

namespace engine {
namespace {

bool live(const Component* c) {
  return c->enabled() && !c->destroyRequested() && c->gameObject()->scene() &&
         c->gameObject()->activeInHierarchy();
}

// The count is read again on each pass, so a hook may add components to the object.
void runHooks(GameObject& o, bool before) {
  for (std::size_t i = 0; i < o.componentCount(); ++i) {
    Component* c = o.component(i);
    if (!c->isActiveAndEnabled()) continue;
    if (before)
      c->onPreRender();
    else
      c->onPostRender();
  }
}

}  // namespace

// Components that already exist are recorded by hand before the watcher is added. The world then
// holds plain pointers to this object and to ui_, which the destructor takes back, so the world
// must outlive it.
RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderBackend> backend)
    : world_(world), backend_(std::move(backend)), ui_(world) {
  for (Component* c : world_.components())
    if (c) componentAdded(*c);
  world_.addComponentWatcher(this);
  world_.addSystem(this);
  world_.setService<RenderService>(this);
  world_.setService<UiEvents>(&ui_);
}

RenderSystem::~RenderSystem() {
  world_.removeComponentWatcher(this);
  world_.removeSystem(this);
  // A service is withdrawn only if it is still this one; another renderer may have taken its
  // place.
  if (world_.service<RenderService>() == this) world_.setService<RenderService>(nullptr);
  if (world_.service<UiEvents>() == &ui_) world_.setService<UiEvents>(nullptr);
}

void RenderSystem::componentAdded(Component& c) {
  if (auto* cam = detail::as<Camera>(&c))
    allCameras_.push_back(cam);
  else if (auto* cv = detail::as<Canvas>(&c))
    allCanvases_.push_back(cv);
}

void RenderSystem::componentRemoved(Component& c) {
  // From the back: what goes is most often what came last (pop-ups, shots).
  auto drop = [&c](auto& list) {
    // The test comes before the decrement, so the unsigned index ends cleanly at 0 and an empty
    // list is skipped. Erasing keeps the others in creation order.
    for (auto i = list.size(); i-- > 0;)
      if (static_cast<Component*>(list[i]) == &c) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  };
  if (!drop(allCameras_)) drop(allCanvases_);
}

void RenderSystem::gather(std::vector<Camera*>& cameras, std::vector<Canvas*>& canvases) const {
  cameras.clear();
  canvases.clear();
  for (Camera* c : allCameras_)
    if (live(c)) cameras.push_back(c);
  for (Canvas* c : allCanvases_)
    if (live(c)) canvases.push_back(c);
  // Stable, so cameras of equal depth draw in creation order.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

Viewport RenderSystem::viewport() const {
  // With no output to measure, the canvas is placed in an output of its own size, which keeps
  // layout and clicks working.
  if (!backend_) return Viewport::fit(kCanvasWidth, kCanvasHeight);
  return Viewport::fit(backend_->outputWidth(), backend_->outputHeight());
}

bool RenderSystem::fullscreen() const {
  return backend_ && backend_->fullscreen();
}
void RenderSystem::setFullscreen(bool on) {
  if (backend_) backend_->setFullscreen(on);
}

void RenderSystem::prepareUi(const std::vector<Camera*>& cameras, const std::vector<Canvas*>& all,
                             Camera* mainCamera) {
  // render() may come here twice in a frame; without clearing, the second layout would list each
  // target again.
  hits_.clear();
  selectables_.clear();
  overlays_.clear();
  struct Entry {
    Canvas* canvas;
    int layer;  // 0 cameras' canvases, 1 overlays
    float depth;
    std::size_t index;
    detail::Projection projection;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Canvas* c = all[i];
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    c->fitToCamera();
    // A canvas's own camera wins over the main one, except in world space, where the main camera
    // is used regardless.
    Camera* cam = c->worldCamera.get() ? c->worldCamera.get() : mainCamera;
    if (c->renderMode == RenderMode::WorldSpace) cam = mainCamera;
    bool overlay = c->renderMode == RenderMode::ScreenSpaceOverlay ||
                   (c->renderMode == RenderMode::ScreenSpaceCamera && !cam);  // no camera at all
    if (overlay) {
      overlays_.push_back(c);
      entries.push_back({c, 1, 0, i, detail::Projection::overlay()});
      continue;
    }
    // A canvas whose camera is switched off is not seen.
    if (std::find(cameras.begin(), cameras.end(), cam) == cameras.end()) continue;
    // cam cannot be null here: a world-space canvas without a main camera was dropped by the
    // search above, and a camera canvas without one became an overlay.
    entries.push_back({c, 0, cam->depth, i, detail::Projection::of(*cam)});
  }
  std::stable_sort(overlays_.begin(), overlays_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // Follows the drawing order, so that later hits lie on top. A canvas at depth -1 with
  // sortingOrder 5 comes before one at depth 0 with sortingOrder 1, and overlays come after both.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.index < b.index;
  });
  for (const Entry& e : entries)
    detail::prepareCanvas(*e.canvas, e.projection, hits_, selectables_);
}

void RenderSystem::render(World& world) {
  stats_ = {};
  std::vector<Camera*>& cameras = frameCameras_;
  std::vector<Canvas*>& canvases = frameCanvases_;
  gather(cameras, canvases);
  // Looked up afresh in each frame, and again after the UI has run, since a click may change which
  // camera is main.
  Camera* mainCamera = Camera::main();
  prepareUi(cameras, canvases, mainCamera);
  ui_.process(hits_, selectables_, viewport());
  if (ui_.somethingRan()) {
    // A click may have added, moved or removed elements: lay out again before drawing.
    gather(cameras, canvases);
    mainCamera = Camera::main();
    prepareUi(cameras, canvases, mainCamera);
  }
  if (backend_) draw(world, cameras, mainCamera);
  // Work asked for after the drawing; more may be asked for while it runs (for the next frame).
  std::vector<std::function<void()>> after;
  // Swapping first means a callback that calls afterDrawing() fills the emptied member and not the
  // vector being walked, whose iterators would otherwise be invalidated.
  after.swap(after_);
  for (auto& fn : after)
    if (fn) fn();
}

void RenderSystem::draw(World& world, const std::vector<Camera*>& cameras, Camera* mainCamera) {
  backend_->beginFrame();
  for (Camera* cam : cameras) {
    // Checked again because the hooks of an earlier camera may have switched this one off.
    if (!cam->isActiveAndEnabled()) continue;
    runHooks(*cam->gameObject(), true);
    // A camera with other clear flags draws over what the cameras before it left.
    if (cam->clearFlags == CameraClear::SolidColor) backend_->clear(toRgba8(cam->backgroundColor));
    // Built after the pre-render hooks, so the projection includes what they changed on the
    // camera.
    detail::Context ctx(*backend_, cam, detail::Projection::of(*cam), stats_);
    detail::drawCameraScene(world, *cam, mainCamera, ctx);
    runHooks(*cam->gameObject(), false);
  }
  if (!overlays_.empty()) {
    detail::Context ctx(*backend_, nullptr, detail::Projection::overlay(), stats_);
    for (Canvas* c : overlays_)
      if (c->isActiveAndEnabled()) detail::drawCanvas(*c, ctx);
  }
  backend_->present(viewport());
}

// Draws nothing anew, but takes the current viewport, so the picture fits an output that has
// changed size.
void RenderSystem::presentAgain() {
  if (backend_) backend_->present(viewport());
}

std::shared_ptr<ImageData> RenderSystem::captureFrame(bool logical, std::string* why) {
  if (!backend_) {
    if (why) *why = "nothing is drawn in this run (no drawing backend)";
    return nullptr;
  }
  std::shared_ptr<ImageData> canvas = backend_->captureCanvas(why);
  if (!canvas || logical) return canvas;
  Viewport v = viewport();
  // Starts as opaque black, which remains as the bars around the canvas.
  auto out = ImageData::create(v.outputWidth, v.outputHeight, Rgba8{0, 0, 0, 255});
  for (int y = 0; y < v.height; ++y) {
    // Each output pixel takes the canvas pixel it falls in: at scale 2, row 5 reads canvas row 2.
    // The minimum keeps rounding from reaching past the last row.
    int sy = std::min(canvas->height() - 1, static_cast<int>(y / v.scale));
    for (int x = 0; x < v.width; ++x) {
      int sx = std::min(canvas->width() - 1, static_cast<int>(x / v.scale));
      Rgba8 p = canvas->at(sx, sy);
      p.a = 255;
      out->set(v.x + x, v.y + y, p);
    }
  }
  return out;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& file, std::string* why) {
  std::shared_ptr<ImageData> image = captureFrame(false, why);
  if (!image) return false;
  if (file.has_parent_path()) {
    // With an error code the call reports failure without throwing; the code is not read, and the
    // result of the save decides what is returned.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  return saveImagePng(*image, file, why);
}

}  // namespace engine
