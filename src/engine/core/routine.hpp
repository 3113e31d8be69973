#pragma once
// Waiting routines on C++20 coroutines.
//
//   engine::Routine DoorOpen() {
//     co_await engine::WaitSeconds{2.0f};
//     co_await engine::WaitUntil{[this] { return message()->returnValue > 0; }};
//     co_await engine::nextFrame();
//     co_await OtherRoutine();          // runs another routine to its end, then goes on
//   }
//   startRoutine(DoorOpen());           // from a component; runs at once up to its first wait
//
// A routine belongs to the component that started it and resumes in the frame's routine phase,
// after every Update of the frame. A wait never ends in the frame it was made in. Disabling or
// destroying the owner's object ends the routine.

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class World;
struct RoutineState;

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineState* state = nullptr;  // of the outermost routine; shared by nested ones
    Handle parent;                  // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Awaiting a routine from another runs it as a nested step of the same routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
  void await_resume() const noexcept {}

  [[nodiscard]] Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
[[nodiscard]] inline NextFrame nextFrame() { return {}; }

// Resumes in the first routine phase at least `seconds` of game time later (and never this frame).
struct WaitSeconds {
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes in the first routine phase, from the next frame on, in which the condition holds.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes in the first routine phase, from the next frame on, in which the condition fails.
struct WaitWhile {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// What a component gets back from startRoutine: enough to stop that routine later.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
