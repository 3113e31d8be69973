// The input bindings table (Input/Bindings.json).
#include <cstdlib>
#include <string>

#include "engine/input/input.hpp"
#include "engine/input/input_bindings.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto bindings = engine::InputBindings::parse(fuzz::text(data, size), "Input/Bindings.json", error);
  if (!bindings) {
    if (error.empty()) std::abort();
    return 0;
  }
  // The options screen writes tables back with toJson: what was read must survive the trip.
  std::string again;
  auto reread = engine::InputBindings::parse(bindings->toJson(), "round trip", again);
  if (!reread || *reread != *bindings) std::abort();
  // Every control name it holds reads back as that control.
  for (const auto& action : bindings->actions)
    for (const auto& b : action.bindings)
      for (const auto& c : {b.control, b.up, b.down, b.left, b.right})
        if (c && engine::Control::parse(c->name()) != c) std::abort();
  // And the input reads every action through it, with a key, a button and a stick held.
  engine::Input input;
  input.setBindings(std::move(*bindings));
  input.beginFrame();
  input.setPadConnected(0, true);
  input.setKey(engine::Key::Z, true);
  input.setPadButton(0, 0, true);
  input.setPadStick(0, 0, {0.7f, -0.7f});
  input.endEvents();
  for (const auto& action : input.bindings().actions) (void)input.action(action.name);
  return 0;
}
