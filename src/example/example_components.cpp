/*
 * Small demonstration components, driven either by update or by a routine begun in start. The
 * per-frame ones measure time with deltaTime, while the routines sleep between steps. All but
 * Spinner write what happens to the log, so a run can be followed there.
 */
#include "example/example_components.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace Example {

// At 90 degrees per second, a frame of 0.02 seconds turns the object by 1.8 degrees.
void Spinner::update() { transform().rotateZ(degreesPerSecond * world().time().deltaTime); }

void Blinker::start() { startRoutine(blink()); }

engine::Routine Blinker::blink() {
  for (;;) {
    co_await engine::WaitSeconds{interval};
    // Tested after every wait, since the target may have gone meanwhile; the routine then ends for
    // good.
    if (!target) co_return;
    target->setActive(!target->activeSelf());
    engine::Log::info(name() + ": " + target->name() + (target->activeSelf() ? " shown" : " hidden"));
  }
}

void Spawner::start() { startRoutine(spawn()); }

engine::Routine Spawner::spawn() {
  for (int i = 0; i < count; ++i) {
    // The wait comes first: with the defaults, copies appear after about 0.25, 0.5 and 0.75
    // seconds. A count of 0 or less makes none.
    co_await engine::WaitSeconds{interval};
    if (!prefab) {
      engine::Log::warning(name() + ": no template to copy");
      co_return;
    }
    engine::GameObject* copy = world().instantiate(*prefab, gameObject());
    // Names count from 1 but offsets from 0, so the third copy's name ends in 3 and it sits at x =
    // 32 with the default step.
    copy->setName(copy->name() + std::to_string(i + 1));
    copy->transform().setLocalPosition(step * static_cast<float>(i));
    engine::Log::info(name() + ": made " + copy->path());
  }
}

void Lifetime::update() {
  seconds -= world().time().deltaTime;
  // The seconds stay at or below 0 once run out, so the second test keeps a further update from
  // asking for destruction again.
  if (seconds <= 0 && !gameObject()->destroyRequested()) world().destroy(gameObject());
}

void Lifetime::onDestroy() { engine::Log::info(gameObject()->path() + " is gone"); }

void Greeter::start() {
  engine::Log::info(name() + ": " + message + ", " + (friendObject ? friendObject->name() : std::string("nobody")));
}

void ActionEcho::update() {
  const auto* input = world().service<engine::Input>();
  // Without an input service the component stays silent.
  if (!input) return;
  for (const std::string& a : actions)
    if (input->action(a).pressedThisFrame)
      engine::Log::info(a + " pressed in frame " + std::to_string(world().time().frameCount));
}

}  // namespace Example

PAWPARADE_REGISTER_COMPONENT(Example::Spinner, "Example.Spinner");
PAWPARADE_REGISTER_COMPONENT(Example::Blinker, "Example.Blinker");
PAWPARADE_REGISTER_COMPONENT(Example::Spawner, "Example.Spawner");
PAWPARADE_REGISTER_COMPONENT(Example::Lifetime, "Example.Lifetime");
PAWPARADE_REGISTER_COMPONENT(Example::Greeter, "Example.Greeter");
PAWPARADE_REGISTER_COMPONENT(Example::ActionEcho, "Example.ActionEcho");
