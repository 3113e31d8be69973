/*
 * Moves control between nested coroutines and records what a waiting one waits for. Awaiting a
 * routine makes the child the state's leaf and runs it at once; its final suspend hands leaf and
 * control back to the parent. The waiters only fill in the shared RoutineState, so resuming is
 * left to whoever reads it.
 */
#include "engine/core/routine.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/core/routine_state.hpp"
#include "engine/core/world.hpp"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    // Without this both objects would destroy the same frame.
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    p.state->leaf = p.parent;
    return p.parent;  // the awaiting routine goes on at once
  }
  // Only the outermost routine finishes the whole run; the noop handle returns control to the code
  // that resumed it.
  if (p.state) p.state->finished = true;
  return std::noop_coroutine();
}

// Logs and swallows the exception, so the routine ends as if it had returned and an awaiting
// parent goes on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("a waiting routine failed: ") + e.what());
  } catch (...) {
    Log::error("a waiting routine failed");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
  promise_type& child = handle_.promise();
  child.state = awaiting.promise().state;
  child.parent = awaiting;
  child.state->leaf = handle_;
  return handle_;
}

namespace {
RoutineState& stateOf(Routine::Handle h) { return *h.promise().state; }
void issue(RoutineState& s, RoutineState::Wait wait) {
  s.wait = wait;
  s.issuedFrame = s.world->frameNumberForNewWaits();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept { issue(stateOf(h), RoutineState::Wait::Frame); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineState& s = stateOf(h);
  issue(s, RoutineState::Wait::Seconds);
  s.until = s.world->time().time + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  RoutineState& s = stateOf(h);
  issue(s, RoutineState::Wait::Until);
  s.condition = std::move(condition);
}

void WaitWhile::await_suspend(Routine::Handle h) noexcept {
  RoutineState& s = stateOf(h);
  issue(s, RoutineState::Wait::While);
  s.condition = std::move(condition);
}

}  // namespace engine
