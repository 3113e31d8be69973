#pragma once
// The drawing service as game code sees it (world.service<RenderService>()): the window's
// canvas placement, fullscreen and screen capture. Drawing itself happens in the frame's render
// phase; components only describe what is to be drawn.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

class Camera;

struct RenderStats {
  int quads = 0;         // sprites, images, particles drawn this frame
  int texts = 0;         // labels drawn this frame
  int textRenders = 0;   // labels whose pixels had to be made again this frame
  int maskedPasses = 0;  // runs of sprites drawn through a sprite-shaped mask
};

class RenderService {
 public:
  virtual ~RenderService() = default;

  // Where the canvas sits in the window right now.
  [[nodiscard]] virtual Viewport viewport() const = 0;
  [[nodiscard]] virtual bool fullscreen() const = 0;
  virtual void setFullscreen(bool on) = 0;
  void toggleFullscreen() { setFullscreen(!fullscreen()); }

  // The last drawn frame as the window showed it (output size, scaled and letterboxed), or at
  // the canvas's own 667×375 with `logical`. Nothing, with why, when nothing can be drawn.
  [[nodiscard]] virtual std::shared_ptr<ImageData> captureFrame(bool logical, std::string* why) = 0;
  // captureFrame(false) written as a PNG; false, with why, if it cannot be.
  [[nodiscard]] virtual bool saveScreenshot(const std::filesystem::path& file,
                                            std::string* why) = 0;

  [[nodiscard]] virtual RenderStats lastFrameStats() const = 0;

  // Every camera of the world, live or not, in creation order (Camera::main picks from it).
  [[nodiscard]] virtual const std::vector<Camera*>& cameras() const = 0;

  // Runs `fn` once, after this frame's cameras have drawn (every frame, pictures or not): a
  // component drawn at a snapped position puts its true position back there.
  virtual void afterDrawing(std::function<void()> fn) = 0;
};

}  // namespace engine
