// The headless runner's input scripts (Scenes/Scripts/*.input).
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/headless/input_script.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_bindings.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto script = engine::InputScript::parse(fuzz::text(data, size), error, "fuzz.input");
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (std::size_t i = 1; i < script->events().size(); ++i)
    if (script->events()[i].frame < script->events()[i - 1].frame) std::abort();  // frame order
  engine::Input input;
  if (!script->check(input.bindings()).empty()) return 0;  // the runner stops there too
  // What the runner does with it: each frame's events fed to the input, then read back. The
  // frames are taken in turn rather than run (a script may start at frame 10^18).
  std::vector<engine::InputScriptEvent> events = script->events();
  engine::ScriptedInput scripted(input, std::move(*script));
  for (std::size_t i = 0; i < events.size();) {
    input.beginFrame();
    const std::uint64_t frame = events[i].frame;
    for (; i < events.size() && events[i].frame == frame; ++i) scripted.apply(events[i]);
    input.endEvents();
    for (const auto& action : input.bindings().actions) (void)input.action(action.name);
    for (int t = 0; t < input.touchCount(); ++t) (void)input.getTouch(t);
  }
  return 0;
}
