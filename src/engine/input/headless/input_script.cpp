/*
 * Turns a text script of timed events into calls on Input. InputScript::parse cuts the text into
 * lines and words, has parseEvent fill in one event per line, gathers the errors of all lines and
 * sorts the events by frame. check compares the action names with a set of bindings without
 * playing anything. ScriptedInput then walks the sorted events with the index next_, and at each
 * beginFrame applies those that have come due, between Input's own beginFrame and endEvents.
 */
#include "engine/input/headless/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {
namespace {

using Kind = InputScriptEvent::Kind;

// The words are views into the line, so they are valid only as long as the script text. Counting
// '\r' as a separator lets files with Windows line endings parse.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave start equal to i, which would otherwise add an empty word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<float> number(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up, so "1.5x" is refused. from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long long> whole(std::string_view s) {
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "3.5" stops at the dot and is refused, as is a number too large for long long, which sets ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

int side(std::string_view s) {
  if (s == "left" || s == "0") return 0;
  if (s == "right" || s == "1") return 1;
  return -1;
}

int mouseButton(std::string_view s) {
  if (s == "left" || s == "0") return 0;
  if (s == "right" || s == "1") return 1;
  if (s == "middle" || s == "2") return 2;
  return -1;
}

// Parses the words after the frame number into `e`; returns why not, or empty.
std::string parseEvent(const std::vector<std::string_view>& w, InputScriptEvent& e) {
  // n counts every word of the line, the frame number included: "5 press jump" is three words.
  // Once this passes, indexes below n can be read, and w[n] is the first surplus word.
  auto need = [&](std::size_t n, const char* form) -> std::string {
    if (w.size() < n) return std::string("too few words, expected \"<frame> ") + form + "\"";
    if (w.size() > n) return "unexpected \"" + std::string(w[n]) + "\" after \"" + form + "\"";
    return {};
  };
  // Reads w[i] and w[i + 1] without a bounds check, so the word count must be settled first. out
  // is left alone unless both numbers parse.
  auto xy = [&](std::size_t i, Vector2& out) -> std::string {
    auto x = number(w[i]);
    auto y = number(w[i + 1]);
    if (!x || !y) return "expected two numbers, found \"" + std::string(w[i]) + " " + std::string(w[i + 1]) + "\"";
    out = {*x, *y};
    return {};
  };
  // parse has already turned away lines with fewer than two words, so w[1] exists.
  std::string_view verb = w[1];
  if (verb == "press" || verb == "release") {
    if (auto why = need(3, "press|release ACTION"); !why.empty()) return why;
    e.kind = verb == "press" ? Kind::Press : Kind::Release;
    // The name is stored unchecked because no bindings are at hand here; check and ScriptedInput
    // look it up later.
    e.action = w[2];
    return {};
  }
  if (verb == "axis") {
    if (auto why = need(5, "axis ACTION X Y"); !why.empty()) return why;
    e.kind = Kind::Axis;
    e.action = w[2];
    return xy(3, e.value);
  }
  if (verb == "key") {
    if (auto why = need(4, "key down|up KEY"); !why.empty()) return why;
    if (w[2] != "down" && w[2] != "up") return "expected \"down\" or \"up\", found \"" + std::string(w[2]) + "\"";
    e.kind = w[2] == "down" ? Kind::KeyDown : Kind::KeyUp;
    e.key = keyFromName(w[3]);
    if (e.key == Key::None) return "unknown key \"" + std::string(w[3]) + "\"";
    return {};
  }
  if (verb == "pad") {
    // The size tests guard w[2], since no count has been checked yet. A bare "5 pad" fails them
    // all and gets its "too few words" from the down|up form at the end.
    if (w.size() >= 3 && w[2] == "stick") {
      if (auto why = need(6, "pad stick left|right X Y"); !why.empty()) return why;
      e.kind = Kind::PadStick;
      e.number = side(w[3]);
      if (e.number < 0) return "expected \"left\" or \"right\", found \"" + std::string(w[3]) + "\"";
      return xy(4, e.value);
    }
    if (w.size() >= 3 && w[2] == "trigger") {
      if (auto why = need(5, "pad trigger left|right VALUE"); !why.empty()) return why;
      e.kind = Kind::PadTrigger;
      e.number = side(w[3]);
      if (e.number < 0) return "expected \"left\" or \"right\", found \"" + std::string(w[3]) + "\"";
      auto v = number(w[4]);
      if (!v) return "expected a number, found \"" + std::string(w[4]) + "\"";
      // A single amount travels in x with y at zero; apply reads only x for triggers and
      // scrolling.
      e.value = {*v, 0};
      return {};
    }
    if (w.size() >= 3 && w[2] == "connect") {
      // A pad plugged in: its family (for button prompts) and whether it rumbles.
      if (w.size() > 5) return "unexpected \"" + std::string(w[5]) + "\" after \"pad connect [FAMILY] [rumble]\"";
      e.kind = Kind::PadConnect;
      // Family and "rumble" may come in either order, and if two families are named the last wins.
      // Whatever is left out keeps the event's default.
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "rumble") e.rumble = true;
        else if (w[i] == "xbox") e.number = static_cast<int>(PadFamily::Xbox);
        else if (w[i] == "playstation") e.number = static_cast<int>(PadFamily::PlayStation);
        else if (w[i] == "nintendo") e.number = static_cast<int>(PadFamily::Nintendo);
        else return "expected xbox, playstation, nintendo or rumble, found \"" + std::string(w[i]) + "\"";
      }
      return {};
    }
    if (w.size() >= 3 && w[2] == "disconnect") {
      if (auto why = need(3, "pad disconnect"); !why.empty()) return why;
      e.kind = Kind::PadDisconnect;
      return {};
    }
    if (auto why = need(4, "pad down|up BUTTON"); !why.empty()) return why;
    if (w[2] != "down" && w[2] != "up")
      return "expected \"down\", \"up\", \"stick\", \"trigger\", \"connect\" or \"disconnect\", found \"" +
             std::string(w[2]) + "\"";
    e.kind = w[2] == "down" ? Kind::PadDown : Kind::PadUp;
    e.number = padButtonFromName(w[3]);
    if (e.number < 0) return "unknown pad button \"" + std::string(w[3]) + "\" (a name or 0 … 19)";
    return {};
  }
  if (verb == "mouse") {
    if (w.size() >= 3 && w[2] == "move") {
      if (auto why = need(5, "mouse move X Y"); !why.empty()) return why;
      e.kind = Kind::MouseMove;
      return xy(3, e.value);
    }
    if (w.size() < 5 || w.size() > 6)
      return std::string(w.size() < 5 ? "too few" : "too many") + " words, expected \"<frame> mouse down|up X Y [BUTTON]\"";
    if (w[2] != "down" && w[2] != "up") return "expected \"down\", \"up\" or \"move\", found \"" + std::string(w[2]) + "\"";
    e.kind = w[2] == "down" ? Kind::MouseDown : Kind::MouseUp;
    // Without a sixth word the button is 0, the left one. Only mouseButton can give -1, so the
    // message below reads w[5] only when it exists.
    e.number = w.size() == 6 ? mouseButton(w[5]) : 0;
    if (e.number < 0) return "unknown mouse button \"" + std::string(w[5]) + "\" (left, right, middle)";
    return xy(3, e.value);
  }
  if (verb == "scroll") {
    if (auto why = need(3, "scroll AMOUNT"); !why.empty()) return why;
    e.kind = Kind::Scroll;
    auto v = number(w[2]);
    if (!v) return "expected a number, found \"" + std::string(w[2]) + "\"";
    e.value = {*v, 0};
    return {};
  }
  if (verb == "touch") {
    if (auto why = need(6, "touch down|move|up|cancel ID X Y"); !why.empty()) return why;
    if (w[2] == "down") e.kind = Kind::TouchDown;
    else if (w[2] == "move") e.kind = Kind::TouchMove;
    else if (w[2] == "up") e.kind = Kind::TouchUp;
    else if (w[2] == "cancel") e.kind = Kind::TouchCancel;
    else return "expected \"down\", \"move\", \"up\" or \"cancel\", found \"" + std::string(w[2]) + "\"";
    auto id = whole(w[3]);
    // The upper bound also guarantees that the id fits the int it is cast to.
    if (!id || *id < 0 || *id > 1000000)
      return "expected a finger id (a whole number ≥ 0), found \"" + std::string(w[3]) + "\"";
    e.number = static_cast<int>(*id);
    return xy(4, e.value);
  }
  return "unknown event \"" + std::string(verb) + "\" (press, release, axis, key, pad, mouse, scroll, touch)";
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error, std::string_view source) {
  InputScript script;
  script.source_ = source;
  error.clear();
  int lineNumber = 0;
  std::size_t pos = 0;
  // The bound includes text.size(), so text ending in a newline yields one last empty line, which
  // is skipped. Without a final newline, end becomes text.size() and pos moves one past it, ending
  // the loop. Empty text therefore gives an empty script, not an error.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // The comment is cut before the words are split, so a '#' ends the line even in the middle of
    // a word.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    auto words = split(line);
    if (words.empty()) continue;
    // Messages are joined with newlines and parsing goes on after a bad line, so one run reports
    // every faulty line.
    auto fail = [&](const std::string& why) {
      error += (error.empty() ? "" : "\n") + std::string(source) + ":" + std::to_string(lineNumber) + ": " + why;
    };
    auto frame = whole(words[0]);
    if (!frame) {
      fail("expected a frame number first, found \"" + std::string(words[0]) + "\"");
      continue;
    }
    // This also keeps zero and negative numbers away from the unsigned cast below, where -1 would
    // become a huge frame number.
    if (*frame < 1) {
      fail("frame numbers start at 1 (the first frame run), found " + std::to_string(*frame));
      continue;
    }
    if (words.size() < 2) {
      fail("nothing after the frame number");
      continue;
    }
    InputScriptEvent e;
    e.frame = static_cast<std::uint64_t>(*frame);
    e.line = lineNumber;
    if (auto why = parseEvent(words, e); !why.empty()) {
      fail(why);
      continue;
    }
    script.events_.push_back(std::move(e));
  }
  // One bad line rejects the whole script, so a caller never gets a partly filled one.
  if (!error.empty()) return std::nullopt;
  // ScriptedInput stops at the first event not yet due, so it needs ascending frames. The sort
  // must be stable to keep the written order within a frame: "10 press a", "5 press b", "10
  // release a" plays as b's press, a's press, a's release.
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
  return script;
}

std::vector<std::string> InputScript::check(const InputBindings& bindings) const {
  std::vector<std::string> problems;
  for (const auto& e : events_) {
    // Only these three kinds carry an action name; key and button names were already resolved
    // while parsing.
    if (e.kind != Kind::Press && e.kind != Kind::Release && e.kind != Kind::Axis) continue;
    auto where = source_ + ":" + std::to_string(e.line) + ": ";
    const ActionBinding* a = bindings.find(e.action);
    if (!a) {
      problems.push_back(where + "unknown action \"" + e.action + "\"");
      continue;
    }
    // An axis event sets the action's value directly, so it needs no button among the bindings.
    if (e.kind == Kind::Axis) continue;
    // The same test as in pressControl, so an action reported here would also fail when played
    // with these bindings.
    bool pressable = std::any_of(a->bindings.begin(), a->bindings.end(),
                                 [](const Binding& b) { return b.control && b.control->isButton(); });
    if (!pressable)
      problems.push_back(where + "action \"" + e.action + "\" has no key or button to press (use \"axis\")");
  }
  return problems;
}

ScriptedInput::ScriptedInput(Input& input, InputScript script) : input_(input), script_(std::move(script)) {}

void ScriptedInput::beginFrame(World& world) {
  // Input's frame must be opened before events are fed in and closed with endEvents after the last
  // one. Comparing with <= means events from frames that were passed over are caught up: with
  // events at 3, 3 and 7 and none applied yet, frame 5 applies the first two and leaves next_ at
  // the third.
  input_.beginFrame();
  const auto frame = world.time().frameCount;
  const auto& events = script_.events();
  while (next_ < events.size() && events[next_].frame <= frame) apply(events[next_++]);
  input_.endEvents();
}

std::optional<Control> ScriptedInput::pressControl(const InputScriptEvent& e) {
  auto where = script_.source() + ":" + std::to_string(e.line) + ": ";
  const ActionBinding* a = input_.bindings().find(e.action);
  if (!a) {
    Log::error(where + "unknown action \"" + e.action + "\"");
    return std::nullopt;
  }
  // The first button in binding order stands for the action; bindings without a control, or whose
  // control is no button, are passed over. The lookup is repeated for each event, so a press and
  // its release reach the same control only while the bindings stay the same.
  for (const Binding& b : a->bindings)
    if (b.control && b.control->isButton()) return b.control;
  Log::error(where + "action \"" + e.action + "\" has no key or button to press (use \"axis\")");
  return std::nullopt;
}

void ScriptedInput::apply(const InputScriptEvent& e) {
  switch (e.kind) {
    case Kind::Press:
    case Kind::Release: {
      auto c = pressControl(e);
      if (!c) return;
      bool down = e.kind == Kind::Press;
      // The event drives the bound control itself, not the action. Any button that is neither a
      // key nor a mouse button is taken to be on the script's pad.
      if (c->kind == Control::Kind::Key) input_.setKey(static_cast<Key>(c->index), down);
      else if (c->kind == Control::Kind::MouseButton) input_.setMouseButton(c->index, down);
      else input_.setPadButton(kScriptPad, c->index, down);
      return;
    }
    case Kind::Axis:
      // An unknown action is only logged here; the value is still handed to Input.
      if (!input_.bindings().find(e.action))
        Log::error(script_.source() + ":" + std::to_string(e.line) + ": unknown action \"" + e.action + "\"");
      input_.setVirtualAxis(e.action, e.value);
      return;
    case Kind::KeyDown:
    case Kind::KeyUp:
      input_.setKey(e.key, e.kind == Kind::KeyDown);
      return;
    case Kind::PadDown:
    case Kind::PadUp:
      input_.setPadButton(kScriptPad, e.number, e.kind == Kind::PadDown);
      return;
    case Kind::PadStick:
      input_.setPadStick(kScriptPad, e.number, e.value);
      return;
    case Kind::PadTrigger:
      input_.setPadTrigger(kScriptPad, e.number, e.value.x);
      return;
    case Kind::PadConnect:
      input_.setPadConnected(kScriptPad, true, e.rumble);
      // For a connect event, number holds the PadFamily that parseEvent stored.
      input_.setPadFamily(kScriptPad, static_cast<PadFamily>(e.number));
      return;
    case Kind::PadDisconnect:
      input_.setPadConnected(kScriptPad, false);
      return;
    case Kind::MouseDown:
    case Kind::MouseUp:
      // The pointer moves first, so the button changes with the position already at the event's
      // place.
      input_.setMousePosition(e.value);
      input_.setMouseButton(e.number, e.kind == Kind::MouseDown);
      return;
    case Kind::MouseMove:
      input_.setMousePosition(e.value);
      return;
    case Kind::Scroll:
      input_.addScroll(e.value.x);
      return;
    case Kind::TouchDown:
      input_.touch(e.number, TouchPhase::Began, e.value);
      return;
    case Kind::TouchMove:
      input_.touch(e.number, TouchPhase::Moved, e.value);
      return;
    case Kind::TouchUp:
      input_.touch(e.number, TouchPhase::Ended, e.value);
      return;
    case Kind::TouchCancel:
      input_.touch(e.number, TouchPhase::Canceled, e.value);
      return;
  }
}

}  // namespace engine
