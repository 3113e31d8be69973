/*
 * Writes and reads the start of a recorded play, puts that start back into a data folder, and
 * turns live input into script lines. storeSnapshot() and snapshotFiles() capture the state before
 * the play; recordingHeader() writes it as "#! " lines and readRecording() checks and rebuilds it,
 * so a change to a line's form has to be made in both. restoreDataFolder() then makes a store and
 * folder match the result. InputRecorder supplies the event lines that follow the header, fed by a
 * listener it keeps on Input for its whole life.
 */
#include "app/recording.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/input/keys.hpp"

namespace app {
namespace {

// The shortest text that reads back as the same float.
std::string num(float v) {
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is a dot everywhere. The buffer is larger
  // than any shortest float needs, which leaves "0" as a mere fallback.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string clockText(const engine::DateTime& t) {
  // Four digits, as readClock takes it back (year 797 is "0797").
  char year[16];
  std::snprintf(year, sizeof year, "%04d", t.year);
  // The brackets make a std::string first; `year + "-"` would try to add two plain character
  // pointers.
  return year + ("-" + two(t.month)) + "-" + two(t.day) + " " + two(t.hour) + ":" +
         two(t.minute) + ":" + two(t.second);
}

// Exactly YYYY-MM-DD hh:mm:ss, a day the month has: the game reads the date as it stands.
std::optional<engine::DateTime> readClock(std::string_view s) {
  // Length and separators come first, so the fixed positions read below are inside the text.
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
    return std::nullopt;
  // Plain digits only, so a sign or space fails, and with at most four of them `out` cannot
  // overflow. No field can come out negative, which is why hours, minutes and seconds need just an
  // upper limit.
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  engine::DateTime t;
  if (!digits(0, 4, t.year) || !digits(5, 2, t.month) || !digits(8, 2, t.day) || !digits(11, 2, t.hour) ||
      !digits(14, 2, t.minute) || !digits(17, 2, t.second))
    return std::nullopt;
  // 2024 and 2000 are leap years, 1900 is not.
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Has to stand before the day check, which indexes kDays by month - 1.
  if (t.year < 1 || t.month < 1 || t.month > 12) return std::nullopt;
  if (t.day < 1 || t.day > kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0)) return std::nullopt;
  // Second 60 passes, for a leap second.
  if (t.hour > 23 || t.minute > 59 || t.second > 60) return std::nullopt;
  return t;
}

// A scene is looked up by name in Scenes/: letters, digits, '_' and '-' only, so no path, no
// dot, no space or control character reaches the asset lookup.
bool sceneName(std::string_view s) {
  // Plain ASCII ranges keep the locale out of it: the bytes of a UTF-8 "é" fail everywhere.
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The range is that of T: "-5" reads as an int but fails for an unsigned seed or frame count. As a
// failed read may still have changed `out`, callers report a fault instead of using it.
template <class T>
bool whole(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

const char* familyName(engine::PadFamily f) {
  switch (f) {
    case engine::PadFamily::PlayStation: return "playstation";
    case engine::PadFamily::Nintendo: return "nintendo";
    default: return "xbox";
  }
}

}  // namespace

const std::vector<std::string>& recordedFiles() {
  // Snapshot, reader and restore all go by this list. A name added here is also deleted from the
  // folder when a recording without that file is restored.
  static const std::vector<std::string> files = {"bindings.json"};
  return files;
}

std::string recordingHeader(const Recording& r) {
  std::string out = "# Paw Parade: a recorded play; pawparade-sim --replay FILE plays it again (docs/replays.md)\n";
  out += "#! recording " + std::to_string(Recording::kVersion) + "\n";
  out += "#! scene " + r.scene + "\n";
  out += "#! seed " + std::to_string(r.seed) + "\n";
  out += "#! clock " + clockText(r.clock) + "\n";
  out += "#! frames " + std::to_string(r.frames) + "\n";
  // Indent -1 keeps the JSON on one line, with line breaks inside texts escaped, as the reader
  // works line by line. Bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw.
  out += "#! store " + r.store.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  for (const auto& [name, text] : r.files)
    out += "#! file " + name + " " + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return out;
}

// Goes on after a fault so that one call reports the bad lines together, each on its own line of
// `error`. The half-filled Recording is given out only if no fault was found.
std::optional<Recording> readRecording(std::string_view text, std::string& error, std::string_view source) {
  Recording r;
  bool sawVersion = false, sawScene = false, sawFrames = false, sawSeed = false, sawClock = false;
  std::vector<std::string> seen;
  error.clear();
  int lineNumber = 0;
  std::size_t pos = 0;
  auto fail = [&](const std::string& why) {
    error += (error.empty() ? "" : "\n") + std::string(source) + ":" + std::to_string(lineNumber) + ": " + why;
  };
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a newline this lands one past the end, which stops the loop.
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Event lines and plain "# " comments are passed over here, so header lines are found anywhere
    // in the text.
    if (!line.starts_with("#! ")) continue;
    line.remove_prefix(3);
    std::size_t space = line.find(' ');
    std::string_view key = line.substr(0, space);
    std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    // A second line of the same kind would silently win over the first (or, for a file, be
    // ignored by the restore): a recording says each thing once.
    std::string kind(key);
    // Files are told apart by name: "file a" and "file b" are two kinds, "file a" twice is a
    // repeat.
    if (key == "file") kind += " " + std::string(value.substr(0, value.find(' ')));
    if (std::find(seen.begin(), seen.end(), kind) != seen.end()) {
      fail("a second \"" + kind + "\" line");
      continue;
    }
    seen.push_back(kind);
    if (key == "recording") {
      int version = 0;
      if (!whole(value, version) || version != Recording::kVersion)
        fail("a recording of version " + std::string(value) + "; this game reads version " +
             std::to_string(Recording::kVersion));
      // Set even when the value was bad, so a wrong version is not reported again below as a
      // missing line. The other flags work the same way.
      sawVersion = true;
    } else if (key == "scene") {
      // A scene name, not a path: the runner looks it up in Scenes/ by the asset rules.
      if (!sceneName(value))
        fail("expected a scene name, found \"" + std::string(value) + "\"");
      r.scene = value;
      sawScene = true;
    } else if (key == "seed") {
      if (!whole(value, r.seed)) fail("expected a whole number as the seed, found \"" + std::string(value) + "\"");
      sawSeed = true;
    } else if (key == "clock") {
      if (auto c = readClock(value)) r.clock = *c;
      else fail("expected a clock as YYYY-MM-DD hh:mm:ss, found \"" + std::string(value) + "\"");
      sawClock = true;
    } else if (key == "frames") {
      if (!whole(value, r.frames)) fail("expected a whole number of frames, found \"" + std::string(value) + "\"");
      // A file from elsewhere must not keep the runner busy for days.
      else if (r.frames > Recording::kMaxFrames)
        fail("a play of " + std::string(value) + " frames; at most " + std::to_string(Recording::kMaxFrames) +
             " (ten hours at 60 a second) are played");
      sawFrames = true;
    } else if (key == "store") {
      // With exceptions off, broken JSON gives a discarded value, which is no object and so meets
      // the same fault as a wrong type.
      nlohmann::json j = nlohmann::json::parse(value, nullptr, false);
      // Ints as the store keeps them (32 bits): a larger number would be cut silently.
      bool ok = j.is_object() && std::all_of(j.begin(), j.end(), [](const nlohmann::json& v) {
                  // Unsigned is tested first because a value above the signed 64-bit range would
                  // turn negative if read as int64_t. 2147483647 passes, 2147483648 does not.
                  if (v.is_number_integer())
                    return v.is_number_unsigned() ? v.get<std::uint64_t>() <= 2147483647u
                                                  : v.get<std::int64_t>() >= -2147483648LL && v.get<std::int64_t>() <= 2147483647LL;
                  // A float the store keeps as a float: a larger one would turn infinite.
                  if (v.is_number_float()) return std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
                  // Booleans, null, arrays and nested objects are refused: restoreDataFolder() has
                  // a setter for numbers and texts only.
                  return v.is_string();
                });
      if (!ok) fail("the store must be a JSON object of numbers (whole ones within 32 bits, others within a float's range) and texts");
      else r.store = std::move(j);
    } else if (key == "file") {
      std::size_t gap = value.find(' ');
      std::string name(value.substr(0, gap));
      const auto& allowed = recordedFiles();
      // Only the files a recording carries: a recording from elsewhere names no other path.
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
        fail("a recording carries no file \"" + name + "\"");
        continue;
      }
      // A name with no text after it becomes null, which the string check below refuses like
      // broken JSON.
      nlohmann::json j = gap == std::string_view::npos ? nlohmann::json() : nlohmann::json::parse(value.substr(gap + 1), nullptr, false);
      if (!j.is_string()) fail("the file " + name + " must be written as a JSON text");
      else r.files.emplace_back(name, j.get<std::string>());
    } else {
      fail("unknown header \"" + std::string(key) + "\"");
    }
  }
  lineNumber = 0;
  if (!sawVersion) fail("not a recorded play (no \"#! recording\" line)");
  else if (!sawScene) fail("the header names no scene");
  else if (!sawFrames) fail("the header gives no frame count");
  // Without them the play would run on seed 0 and a clock of 0000-00-00, not the recorded ones.
  else if (!sawSeed) fail("the header gives no seed");
  else if (!sawClock) fail("the header gives no clock");
  if (!error.empty()) return std::nullopt;
  return r;
}

nlohmann::json storeSnapshot(const engine::PreferenceStore& store) {
  nlohmann::json out = nlohmann::json::object();
  // Each value enters with its own C++ type, so JSON keeps 2 and 2.0 apart and the restore can
  // choose between setInt and setFloat.
  store.forEachValue([&](const std::string& key, const auto& value) { out[key] = value; });
  return out;
}

void snapshotFiles(Recording& recording, const std::filesystem::path& folder) {
  // A Recording used twice must not carry a file twice.
  recording.files.clear();
  for (const std::string& name : recordedFiles()) {
    std::ifstream in(folder / name, std::ios::binary);
    // A file that is not there is left out, which the restore reads as "remove it"; an empty one
    // is kept as an empty text.
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    recording.files.emplace_back(name, text.str());
  }
}

// Replaces what the store and folder held, and stops at the first failed write, with the steps
// before it already done.
bool restoreDataFolder(const Recording& recording, engine::PreferenceStore& store, const std::filesystem::path& folder,
                       std::string& why) {
  // Keys the recording does not have must go, or the replay would see values the play did not.
  store.deleteAll();
  for (const auto& [key, value] : recording.store.items()) {
    if (value.is_number_integer()) store.setInt(key, value.get<int>());
    else if (value.is_number_float()) store.setFloat(key, value.get<float>());
    else if (value.is_string()) store.setString(key, value.get<std::string>());
  }
  if (!store.flush()) {
    why = "the preference store in " + folder.string() + " could not be written";
    return false;
  }
  for (const std::string& name : recordedFiles()) {
    auto found = std::find_if(recording.files.begin(), recording.files.end(), [&](const auto& f) { return f.first == name; });
    std::error_code ec;
    if (found == recording.files.end()) {
      // The error code keeps this from throwing; a file already gone is no error.
      std::filesystem::remove(folder / name, ec);
      continue;
    }
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << found->second;
    // Closed before the check, so a failure while flushing the last bytes is caught too.
    out.close();
    if (!out) {
      why = "cannot write " + (folder / name).string();
      return false;
    }
  }
  return true;
}

// A play begun 2024-03-07 09:05:02 is "play-20240307-090502.input", then "...-2.input" if that is
// taken. The name is only chosen here; nothing creates the file.
std::filesystem::path newRecordingFile(const std::filesystem::path& folder, const engine::DateTime& t) {
  std::string stem = "play-" + std::to_string(t.year) + two(t.month) + two(t.day) + "-" + two(t.hour) + two(t.minute) +
                     two(t.second);
  std::error_code ec;
  std::filesystem::path file = folder / (stem + ".input");
  for (int n = 2; std::filesystem::exists(file, ec); ++n) file = folder / (stem + "-" + std::to_string(n) + ".input");
  return file;
}

// ---- the recorder ------------------------------------------------------------------------------

InputRecorder::InputRecorder(engine::Input& input, const engine::World& world, ToScript toScript)
    : input_(input), world_(world), toScript_(std::move(toScript)) {
  // The listener holds `this` and reads the frame count as each event arrives, so the world must
  // outlive the recorder and the recorder must stay where it is.
  input_.setFeedListener([this](const engine::InputFeed& f) { hear(f, world_.time().frameCount); });
}

// Otherwise Input would go on calling a recorder that is gone.
InputRecorder::~InputRecorder() { input_.setFeedListener({}); }

// Without these lines, a key held since before the start would be released in the replay without
// having been pressed. Call ignoreKey() first, as the ignored keys are filtered here as well.
void InputRecorder::writeHeld() {
  input_.describeHeld([this](const engine::InputFeed& f) { hear(f, 1); });
}

std::string InputRecorder::xy(engine::Vector2 p) const { return num(p.x) + " " + num(p.y); }

void InputRecorder::hear(const engine::InputFeed& f, std::uint64_t frame) {
  using K = engine::InputFeed::Kind;
  // Events heard before the first step carry count 0; they belong to frame 1.
  frame = std::max<std::uint64_t>(frame, 1);
  std::string what;
  auto convert = [this](engine::Vector2 p) { return toScript_ ? toScript_(p) : p; };
  switch (f.kind) {
    case K::Key:
      // Leaves before the line is added, so an ignored key is not counted either.
      if (std::find(ignored_.begin(), ignored_.end(), f.key) != ignored_.end()) return;
      what = std::string("key ") + (f.down ? "down " : "up ") + std::string(engine::keyName(f.key));
      break;
    case K::MouseButton:
      // Uses the last position heard, which is already converted; it must not go through convert()
      // again.
      what = std::string("mouse ") + (f.down ? "down " : "up ") + xy(mouse_) + " " + std::to_string(f.number);
      break;
    case K::MousePosition:
      mouse_ = convert(f.value);
      what = "mouse move " + xy(mouse_);
      break;
    case K::Scroll:
      what = "scroll " + num(f.value.x);
      break;
    case K::Touch: {
      const char* phase = f.phase == engine::TouchPhase::Began     ? "down"
                          : f.phase == engine::TouchPhase::Ended    ? "up"
                          : f.phase == engine::TouchPhase::Canceled ? "cancel"
                                                                    : "move";
      // Phases other than began, ended and canceled are written as "move".
      what = std::string("touch ") + phase + " " + std::to_string(f.number) + " " + xy(convert(f.value));
      break;
    }
    case K::PadButton:
      what = std::string("pad ") + (f.down ? "down " : "up ") + std::string(engine::padButtonName(f.number));
      break;
    case K::PadStick:
      // A stick's value is a deflection, not a place on the screen, so it is not converted.
      what = std::string("pad stick ") + (f.number ? "right " : "left ") + xy(f.value);
      break;
    case K::PadTrigger:
      what = std::string("pad trigger ") + (f.number ? "right " : "left ") + num(f.value.x);
      break;
    case K::PadConnected:
      // Kept because a family event is written as another "pad connect" line, which has to repeat
      // the rumble word. A disconnect clears it.
      rumble_ = f.down && f.rumble;
      what = f.down ? std::string("pad connect") + (f.rumble ? " rumble" : "") : "pad disconnect";
      break;
    case K::PadFamily:
      what = std::string("pad connect ") + familyName(f.family) + (rumble_ ? " rumble" : "");
      break;
  }
  // A scroll of -1 heard at frame 120 becomes "120 scroll -1".
  lines_ += std::to_string(frame) + " " + what + "\n";
  ++count_;
}

}  // namespace app
