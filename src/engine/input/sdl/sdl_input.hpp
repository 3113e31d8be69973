#pragma once
// The SDL input backend: keyboard, mouse, touch and game controllers (hot-plug) from SDL events.
// The application shell owns the event pump and hands every event to handleEvent(); the events
// are queued and applied at the start of the next frame (beginFrame), so the frame's edges are
// fixed for the whole frame whenever the shell polls.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;

namespace engine {

class SdlInput : public FrameSystem {
 public:
  // Starts SDL's game-controller subsystem (and stops it again when destroyed).
  explicit SdlInput(Input& input);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // The window whose size is the screen size and whose coordinates mouse and touch use. Without
  // one, the window of the latest event is taken.
  void setWindow(SDL_Window* window) { window_ = window; }

  void handleEvent(const SDL_Event& event);
  void beginFrame(World& world) override;
  // Applies the queued events now (beginFrame does this between Input's beginFrame/endEvents).
  void applyQueued();

 private:
  struct PadSlot {
    _SDL_GameController* controller = nullptr;
    std::int32_t instanceId = -1;
  };

  void apply(const SDL_Event& event);
  void addController(int deviceIndex);
  void removeController(std::int32_t instanceId);
  int slotOf(std::int32_t instanceId) const;
  int fingerSlot(std::int64_t fingerId, bool create);
  Vector2 windowToScreen(std::uint32_t windowId, float x, float y, bool normalized);
  void refreshScreenSize();
  bool rumble(int pad, float low, float high, float seconds);

  Input& input_;
  SDL_Window* window_ = nullptr;
  struct EventQueue;
  std::unique_ptr<EventQueue> queue_;
  std::array<PadSlot, kMaxPads> pads_{};
  std::vector<std::int64_t> fingers_;  // SDL finger id by Input's finger id (index); -1 free
};

}  // namespace engine
