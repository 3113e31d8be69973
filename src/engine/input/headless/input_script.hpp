#pragma once
// Scripted input for the headless runner and tests: one event per line, "<frame> <what>", fed into
// Input at the start of that frame (docs/input.md has the format).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace engine {

struct InputScriptEvent {
  enum class Kind {
    Press, Release, Axis,           // an action
    KeyDown, KeyUp,                 // a key
    PadDown, PadUp, PadStick, PadTrigger, PadConnect, PadDisconnect,
    MouseDown, MouseUp, MouseMove, Scroll,
    TouchDown, TouchMove, TouchUp, TouchCancel,
  };
  std::uint64_t frame = 1;  // the world's frame number: the first frame run is 1
  int line = 0;             // where it was written, for messages
  Kind kind = Kind::Press;
  std::string action;
  Key key = Key::None;
  int number = 0;     // pad button, stick or trigger, mouse button, finger id, or pad family
  bool rumble = false;  // a pad connected with rumble
  Vector2 value;      // axis value, position, stick value; x holds a trigger value or scroll amount
};

class InputScript {
 public:
  // Reads a script. On failure: nothing, and `error` lists every bad line as "<source>:<line>: why".
  [[nodiscard]] static std::optional<InputScript> parse(std::string_view text, std::string& error,
                                                        std::string_view source = "input script");
  // Actions the bindings do not know, and presses of actions without a key or button binding,
  // one message per line, in the same form.
  [[nodiscard]] std::vector<std::string> check(const InputBindings& bindings) const;

  [[nodiscard]] const std::vector<InputScriptEvent>& events() const { return events_; }
  [[nodiscard]] const std::string& source() const { return source_; }
  [[nodiscard]] std::uint64_t lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

 private:
  std::vector<InputScriptEvent> events_;  // in frame order, then line order
  std::string source_;
};

// Feeds a script into Input, frame by frame: add it to the world in place of the SDL input.
// "press ACTION" presses the action's first key or button binding (so that key reads as held too);
// a pad button goes to pad slot 0, which the script connects when it first uses it.
class ScriptedInput : public FrameSystem {
 public:
  ScriptedInput(Input& input, InputScript script);
  void beginFrame(World& world) override;
  [[nodiscard]] bool finished() const { return next_ >= script_.events().size(); }

  // Applies one event to Input now (the runner and tests may use it directly).
  void apply(const InputScriptEvent& event);

 private:
  static constexpr int kScriptPad = 0;
  std::optional<Control> pressControl(const InputScriptEvent& event);

  Input& input_;
  InputScript script_;
  std::size_t next_ = 0;
};

}  // namespace engine
