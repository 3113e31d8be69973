/*
 * Turns the text of an animation table into states made of sprite frames and property tracks, and
 * looks up what a state shows at a given time. AnimationTable::parse reads the JSON and hands it
 * to Parser, which works down from the top level through the states to their frames and tracks.
 * The first fault ends the parse with its place in why and a null result, except for a sprite that
 * cannot be loaded, which is logged and replaced. For playback, localTime brings a running time
 * into the state's length; frameAt and sample do no looping of their own.
 */
#include "engine/render/animation/animation_table.hpp"
#include "engine/core/json_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.hpp"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

struct PropertyInfo {
  const char* name;
  TrackProperty property;
  int size;  // numbers per key value
};
// "color.a" and "alpha" are two names for one property. Names are compared whole, so the order of
// the entries does not matter.
constexpr PropertyInfo kProperties[] = {
    {"color.a", TrackProperty::Alpha, 1},        {"alpha", TrackProperty::Alpha, 1},
    {"color", TrackProperty::Color, 4},          {"position", TrackProperty::Position, 2},
    {"position.x", TrackProperty::PositionX, 1}, {"position.y", TrackProperty::PositionY, 1},
    {"scale", TrackProperty::Scale, 2},          {"scale.x", TrackProperty::ScaleX, 1},
    {"scale.y", TrackProperty::ScaleY, 1},       {"rotation", TrackProperty::Rotation, 1},
    {"active", TrackProperty::Active, 1},
};

// A JSON number as a float. Beyond the float range it would read as infinity, and a track
// blending between two infinite keys gives NaN positions and colours.
bool readNumber(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Written as a negated "<=" so that NaN, for which each comparison is false, is refused too. out
  // is left alone on failure.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

// Serves one table: sheet_ and frameDuration_ keep what the top level set for the frames below it.
// The file name, assets and why are held by reference and must outlive the parser.
class Parser {
 public:
  Parser(const std::string& file, Assets& assets, std::string& why)
      : file_(file), assets_(assets), why_(why) {}

  // Returns false so that callers can report and leave in one statement. A message reads like
  // "dog.anim.json: states.walk.loop: expected true or false".
  bool fail(const std::string& where, const std::string& reason) {
    why_ = file_ + ": " + where + ": " + reason;
    return false;
  }

  bool parse(const Json& j, AnimationTable& table) {
    if (!j.is_object()) return fail("(top level)", "expected an object");
    static const std::set<std::string> kKeys = {"sheet", "defaultState", "frameDuration", "states"};
    // Unknown keys are errors, so a misspelt "defaultstate" is reported and not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!kKeys.count(it.key())) return fail(it.key(), "unknown key");
    // The sheet and the frame duration are read before the states, wherever they stand in the
    // text, because parseFrame needs both.
    if (auto it = j.find("sheet"); it != j.end()) {
      if (!it->is_string() || !Assets::isSafePath(it->get<std::string>()))
        return fail("sheet", "expected a sheet's asset path");
      sheet_ = it->get<std::string>();
    }
    if (auto it = j.find("frameDuration"); it != j.end()) {
      float seconds = 0;
      if (!readNumber(*it, seconds) || seconds <= 0)
        return fail("frameDuration", "expected seconds above 0");
      frameDuration_ = seconds;
    }
    auto states = j.find("states");
    if (states == j.end() || !states->is_object() || states->empty())
      return fail("states", "expected an object of states");
    for (auto it = states->begin(); it != states->end(); ++it) {
      AnimationState s;
      s.name = it.key();
      if (!parseState(*it, s)) return false;
      table.states.push_back(std::move(s));
    }
    // Checked after the states are in the table, since find() searches those.
    if (auto it = j.find("defaultState"); it != j.end()) {
      if (!it->is_string() || !table.find(it->get<std::string>()))
        return fail("defaultState", "names no state of this table: " + it->dump());
      table.defaultState = it->get<std::string>();
    } else {
      // ordered_json keeps the order of the text, so this is the state written first.
      table.defaultState = table.states.front().name;
    }
    return true;
  }

 private:
  bool parseState(const Json& j, AnimationState& s) {
    const std::string at = "states." + s.name;
    if (!j.is_object()) return fail(at, "expected an object");
    // Below zero means not given; a "length" key cannot bring in such a value, as it must be above
    // 0.
    float declaredLength = -1;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "loop") {
        if (!it->is_boolean()) return fail(at + ".loop", "expected true or false");
        s.loop = it->get<bool>();
      } else if (k == "length") {
        if (!readNumber(*it, declaredLength) || declaredLength <= 0)
          return fail(at + ".length", "expected seconds above 0");
      } else if (k == "target") {
        if (!it->is_string()) return fail(at + ".target", "expected an object path");
        s.target = it->get<std::string>();
      } else if (k == "frames") {
        if (!it->is_array()) return fail(at + ".frames", "expected a list");
        for (std::size_t i = 0; i < it->size(); ++i)
          if (!parseFrame((*it)[i], at + ".frames[" + std::to_string(i) + "]", s)) return false;
      } else if (k == "tracks") {
        if (!it->is_array()) return fail(at + ".tracks", "expected a list");
        for (std::size_t i = 0; i < it->size(); ++i)
          if (!parseTrack((*it)[i], at + ".tracks[" + std::to_string(i) + "]", s)) return false;
      } else {
        return fail(at + "." + k, "unknown key");
      }
    }
    // Without a declared length the longer of frames and tracks counts: four frames of 0.1 s and a
    // last key at 0.5 s give 0.5 s. Keys are in time order, so the last one is the latest. A
    // declared length wins even when it is shorter.
    float frames = 0;
    for (const AnimationFrame& f : s.frames) frames += f.duration;
    float keys = 0;
    for (const PropertyTrack& t : s.tracks)
      if (!t.keys.empty()) keys = std::max(keys, t.keys.back().time);
    s.length = declaredLength > 0 ? declaredLength : std::max(frames, keys);
    // A state whose keys all lie at time 0 ends here too, unless it has frames or a declared
    // length.
    if (s.length <= 0) return fail(at, "has no frames, no keys and no length");
    return true;
  }

  bool parseFrame(const Json& j, const std::string& at, AnimationState& s) {
    AnimationFrame f;
    f.duration = frameDuration_;
    std::string name;
    if (j.is_string()) {
      name = j.get<std::string>();
    } else if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        // A known key with a wrong value, such as a duration of 0, falls through to the same error
        // as an unknown key.
        if (it.key() == "sprite" && it->is_string())
          name = it->get<std::string>();
        else if (float seconds = 0; it.key() == "duration" && readNumber(*it, seconds) && seconds > 0)
          f.duration = seconds;
        else
          return fail(at + "." + it.key(),
                      "expected \"sprite\" (a name) or \"duration\" (seconds above 0)");
      }
    } else {
      return fail(at, "expected a sprite name or {\"sprite\", \"duration\"}");
    }
    if (name.empty()) return fail(at, "names no sprite");
    // A bare name is a frame of the table's sheet; a path ("Animals/3/face", "Sheets/A#b") is
    // itself.
    std::string path = name;
    // With the sheet "Sheets/Dog", the name "run1" becomes "Sheets/Dog#run1".
    if (name.find('/') == std::string::npos && name.find('#') == std::string::npos) {
      if (sheet_.empty())
        return fail(at, "\"" + name + "\" needs a \"sheet\" for the table, or a full sprite path");
      path = sheet_ + "#" + name;
    }
    std::string why;
    if (!Assets::isSafePath(path, &why)) return fail(at, why);
    // An unsafe path above fails the whole table, but a sprite that does not load costs just its
    // picture: the frame stays, with its duration, so the timing holds.
    Sprite* sprite = assets_.load<Sprite>(path, &why);
    if (!sprite) {
      Log::error(file_ + ": " + at + ": " + why + "; a placeholder is drawn instead");
      sprite = assets_.load<PlaceholderSprite>(path);
    }
    f.sprite = sprite;
    s.frames.push_back(f);
    return true;
  }

  bool parseTrack(const Json& j, const std::string& at, AnimationState& s) {
    if (!j.is_object()) return fail(at, "expected an object");
    PropertyTrack t;
    // Stays null until a known property is found. The keys are read after this loop because their
    // form depends on the property, which may be written after them.
    const PropertyInfo* info = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (k == "path") {
        if (!it->is_string()) return fail(at + ".path", "expected an object path");
        t.path = it->get<std::string>();
      } else if (k == "property") {
        if (!it->is_string()) return fail(at + ".property", "expected a property name");
        for (const PropertyInfo& p : kProperties)
          if (it->get<std::string>() == p.name) info = &p;
        if (!info) return fail(at + ".property", "unknown property " + it->dump());
      } else if (k == "step") {
        if (!it->is_boolean()) return fail(at + ".step", "expected true or false");
        t.step = it->get<bool>();
      } else if (k != "keys") {
        return fail(at + "." + k, "unknown key");
      }
    }
    if (!info) return fail(at + ".property", "missing");
    t.property = info->property;
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty())
      return fail(at + ".keys", "expected a list of [time, value]");
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const Json& k = (*keys)[i];
      std::string where = at + ".keys[" + std::to_string(i) + "]";
      Keyframe key;
      if (!k.is_array() || k.size() != 2 || !readNumber(k[0], key.time) || key.time < 0)
        return fail(where, "expected [time, value] with time ≥ 0");
      const Json& v = k[1];
      int size = info->size;
      // On and off are stored as 1 and 0 in the first number, so these keys share the Keyframe
      // form of the others.
      if (t.property == TrackProperty::Active) {
        if (!v.is_boolean()) return fail(where, "expected [time, true/false]");
        key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
      } else if (size == 1 || (t.property == TrackProperty::Scale && v.is_number())) {
        if (!v.is_number()) return fail(where, "expected [time, number]");
        if (!readNumber(v, key.value[0])) return fail(where, "number out of range: " + v.dump());
        // A single number for "scale" sets both axes: [0.5, 2] is read like [0.5, [2, 2]]. For
        // properties of size 1 the loop does nothing.
        for (int n = 1; n < size; ++n) key.value[n] = key.value[0];
      } else {
        bool colour = t.property == TrackProperty::Color;
        // A colour may have three or four numbers; other properties that reach this branch need
        // exactly their size.
        if (!v.is_array() || static_cast<int>(v.size()) < (colour ? 3 : size) ||
            static_cast<int>(v.size()) > size)
          return fail(where, colour ? "expected [time, [r, g, b, a]]" : "expected [time, [x, y]]");
        // Set before the loop so that a colour without alpha is opaque: [1, 0, 0] becomes 1, 0, 0,
        // 1. A fourth number overwrites it.
        key.value[3] = 1;
        for (std::size_t n = 0; n < v.size(); ++n) {
          if (!v[n].is_number()) return fail(where, "expected numbers");
          if (!readNumber(v[n], key.value[n])) return fail(where, "number out of range: " + v[n].dump());
        }
      }
      // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, sample(1) starts from
      // the second key at 1. The order matters because sample() takes the first later key it
      // meets.
      if (!t.keys.empty() && key.time < t.keys.back().time)
        return fail(where, "keys must be in time order");
      t.keys.push_back(key);
    }
    // Set after the keys of the JSON object are read, so it overrides "step": false; there is
    // nothing halfway between on and off.
    if (t.property == TrackProperty::Active) t.step = true;
    s.tracks.push_back(std::move(t));
    return true;
  }

  const std::string& file_;
  Assets& assets_;
  std::string& why_;
  std::string sheet_;
  float frameDuration_ = 0.1f;
};

// Initialising this constant is what registers the loader for AnimationTable; its value is not
// needed.
const bool kLoader = Assets::setDefaultLoader<AnimationTable>(
    [](Assets& a, const std::string& path, std::string& why) {
      std::unique_ptr<AnimationTable> out;
      auto text = a.readText(path, ".anim.json", &why);
      // If the text cannot be read, out stays null and readText has been given why for the reason.
      if (text) out = AnimationTable::parse(*text, path + ".anim.json", a, why);
      return out;
    });

}  // namespace

// Writes four numbers whatever the property's size, so out needs room for four. Without keys out
// is left as it was; before the first key and from the last key on, that key's value holds.
void PropertyTrack::sample(float time, float out[4]) const {
  if (keys.empty()) return;
  if (time <= keys.front().time) {
    std::copy(std::begin(keys.front().value), std::end(keys.front().value), out);
    return;
  }
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // The first key later than time ends the search, so the one before it is at or before time.
    if (time < keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      // A step track holds the earlier key with f at 0. Otherwise the blend is linear: from 10 at
      // 1 s to 20 at 3 s, time 1.5 gives f = 0.25 and the value 12.5.
      float f = step || b.time <= a.time ? 0 : (time - a.time) / (b.time - a.time);
      for (int n = 0; n < 4; ++n) {
        const float d = b.value[n] - a.value[n];
        // Keys far apart (3e38 to -3e38) overflow a float difference: blend those in double.
        out[n] = std::isfinite(d) ? a.value[n] + d * f
                                  : static_cast<float>(a.value[n] + (double{b.value[n]} - a.value[n]) * f);
      }
      return;
    }
  }
  std::copy(std::begin(keys.back().value), std::end(keys.back().value), out);
}

// With a length of 2, a looping state turns 5 into 1 and 2 into 0, while one that does not loop
// stays at 2 for both.
float AnimationState::localTime(float time) const {
  if (length <= 0) return 0;
  if (loop) {
    float t = std::fmod(time, length);
    // fmod keeps the sign of its first argument: -0.5 with a length of 2 stays -0.5 and is moved
    // up to 1.5.
    return t < 0 ? t + length : t;
  }
  return std::clamp(time, 0.0f, length);
}

// Adds up durations until the sum passes t. With frames of 0.1, 0.1 and 0.2 s, t = 0.15 gives
// frame 1. Past the end the last frame holds, as happens when tracks or a declared length outlast
// the frames. -1 means no frames, so test it before indexing.
int AnimationState::frameAt(float t) const {
  if (frames.empty()) return -1;
  float at = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    at += frames[i].duration;
    if (t < at) return static_cast<int>(i);
  }
  return static_cast<int>(frames.size()) - 1;
}

// The pointer leads into the states vector and does not survive a change to that vector. Null
// means no such state.
const AnimationState* AnimationTable::find(std::string_view name) const {
  for (const AnimationState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

std::unique_ptr<AnimationTable> AnimationTable::parse(std::string_view text,
                                                      const std::string& file, Assets& assets,
                                                      std::string& why) {
  (void)kLoader;
  JsonFailure failure;
  std::optional<Json> parsed = parseContentJson<Json>(text, failure);
  if (!parsed) {
    why = file + ": malformed JSON: " + failure.message;
    return nullptr;
  }
  const Json& j = *parsed;
  auto table = std::make_unique<AnimationTable>();
  Parser p(file, assets, why);
  // A failed parse may leave some states in the table; it is dropped here, so callers never see a
  // partial one.
  if (!p.parse(j, *table)) return nullptr;
  return table;
}

}  // namespace engine
