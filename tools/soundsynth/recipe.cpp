/*
 * Reads the text of a recipe into a Recipe, one line at a time, with the first word of a line
 * choosing the setting. Lines that are not recipe-wide settings go to the voice opened last. A
 * notes line is first expanded into plain note tokens, which VoiceBuilder then lays end to end,
 * using the voice's end as a running clock. Order matters: patterns come before their use, tempo
 * before the voices and offset before the notes. Errors are thrown as Failure from any depth, and
 * parseRecipe turns them into a message and a false result.
 */
#include "recipe.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundsynth {
namespace {

// Carries only the reason, since the helpers that throw it do not know the line; parseRecipe adds
// the source and line number.
struct Failure {
  std::string what;
};

std::vector<std::string> words(const std::string& line) {
  // Brackets may touch their notes ("[C4 E4]x2"), so they become words of their own.
  std::string spaced;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '[') {
      spaced += " [ ";
    } else if (c == ']') {
      // No space follows, so a repeat count stays attached: "[C4 E4]x2" becomes "[", "C4", "E4",
      // "]x2".
      spaced += " ]";
    } else {
      spaced += c;
    }
  }
  std::istringstream in(spaced);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double number(const std::string& s, const char* what) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole word must be used up, so "12ms" is refused. The empty test is needed because there
  // the end pointer already stands on the terminator and 0 would pass; infinities and NaN are
  // refused as well.
  if (s.empty() || *end != '\0' || !std::isfinite(v)) throw Failure{std::string("expected a number for ") + what + ", found \"" + s + "\""};
  return v;
}

double pitch(const std::string& s) {
  // A small f starts a frequency in hertz and a capital F a note: "f440" is 440 Hz, "F4" is a
  // pitch name.
  if (s.size() > 1 && s[0] == 'f') {
    double hz = number(s.substr(1), "a frequency");
    if (hz <= 0 || hz > 40000) throw Failure{"frequency out of range: " + s};
    return hz;
  }
  double hz = noteFrequency(s);
  if (hz <= 0) throw Failure{"not a note: \"" + s + "\""};
  return hz;
}

class VoiceBuilder {
 public:
  VoiceBuilder(Voice& v, double tempo) : voice_(v), quarter_(60.0 / tempo) {
    // A length of zero or less counts as unset and becomes a quarter note, 0.5 s at tempo 120. One
    // already set is kept, so it carries over from one notes line to the next.
    if (voice_.noteLength <= 0) voice_.noteLength = quarter_;
  }

  // Takes a token apart from the back: velocity after '*', then the length after '/' or ':', then
  // the pitches. The length is stored in the voice and holds for later tokens, so in "C4/8 E4"
  // both are eighths, whereas velocity starts at 1 again for each token.
  void note(const std::string& token) {
    std::string body = token;
    double velocity = 1;
    if (auto star = body.find('*'); star != std::string::npos) {
      velocity = number(body.substr(star + 1), "a velocity");
      body.resize(star);
    }
    auto cut = body.find_first_of("/:");
    if (cut != std::string::npos) {
      // The separator is passed along, as duration uses it to tell seconds from note values.
      voice_.noteLength = duration(body.substr(cut));
      body.resize(cut);
    }
    Note n;
    n.start = voice_.end;
    n.length = voice_.noteLength;
    n.velocity = velocity;
    if (body.empty()) throw Failure{"a note without a pitch: \"" + token + "\""};
    // A rest adds no note, yet still moves the clock below and may set a new length.
    if (body != "r") {
      // A glide takes one pitch on each side; a chord before the arrow is refused as not being a
      // note.
      if (auto arrow = body.find('>'); arrow != std::string::npos) {
        n.pitches.push_back(pitch(body.substr(0, arrow)));
        n.glideTo = pitch(body.substr(arrow + 1));
      } else {
        std::size_t from = 0;
        for (;;) {
          auto plus = body.find('+', from);
          // For the last pitch plus is npos, and substr cuts the oversized count at the end of the
          // text.
          n.pitches.push_back(pitch(body.substr(from, plus - from)));
          if (plus == std::string::npos) break;
          from = plus + 1;
        }
      }
      voice_.notes.push_back(n);
    }
    voice_.end += voice_.noteLength;
  }

 private:
  double duration(const std::string& s) {
    if (s[0] == ':') {
      double seconds = number(s.substr(1), "a length in seconds");
      if (seconds <= 0) throw Failure{"a note length must be positive: " + s};
      return seconds;
    }
    std::size_t i = 1;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == 1) throw Failure{"expected a note value after '/': " + s};
    double value = std::atof(s.substr(1, i - 1).c_str());
    if (value <= 0) throw Failure{"a note value must be positive: " + s};
    // The value is a fraction of a whole note, four quarters long. At tempo 120, "/4." gives 0.5 +
    // 0.25 = 0.75 s, "/4.." 0.875 s, and "/8t" two thirds of 0.25 s.
    double len = quarter_ * 4 / value;
    double dot = len / 2;
    for (; i < s.size(); ++i) {
      if (s[i] == '.') {
        len += dot;
        dot /= 2;
      } else if (s[i] == 't') {
        len *= 2.0 / 3.0;
      } else {
        throw Failure{"unexpected '" + std::string(1, s[i]) + "' in a note value: " + s};
      }
    }
    return len;
  }

  Voice& voice_;
  double quarter_;
};

// Expands groups ("[ ... ]x3") and pattern references ("@verse") into plain notes.
void expand(const std::vector<std::string>& tokens, std::size_t& i, const std::map<std::string, std::vector<std::string>>& patterns,
            std::vector<std::string>& out, int depth, bool inGroup) {
  // Patterns are stored unexpanded, so one that names itself only shows up here, as endless
  // nesting. Bracket groups use up the same depth.
  if (depth > 16) throw Failure{"patterns nest too deeply (a pattern that uses itself?)"};
  while (i < tokens.size()) {
    const std::string& t = tokens[i++];
    if (t == "|") continue;  // bar line, for the reader
    if (t == "[") {
      std::vector<std::string> inner;
      expand(tokens, i, patterns, inner, depth + 1, true);
      // The inner call returns normally only after reading a closing bracket, and i is shared with
      // it, so the word just before i is that bracket with its count.
      const std::string& close = tokens[i - 1];
      int times = 1;
      if (close.size() > 1) {
        if (close[1] != 'x') throw Failure{"expected ']' or ']xN', found \"" + close + "\""};
        times = static_cast<int>(number(close.substr(2), "a repeat count"));
        if (times < 1 || times > 256) throw Failure{"repeat count out of range: " + close};
      }
      // Nested counts multiply: "[C4 [E4]x2]x3" gives 9 notes.
      for (int k = 0; k < times; ++k) out.insert(out.end(), inner.begin(), inner.end());
    } else if (t[0] == ']') {
      if (!inGroup) throw Failure{"']' without '['"};
      return;
    } else if (t[0] == '@') {
      auto it = patterns.find(t.substr(1));
      if (it == patterns.end()) throw Failure{"unknown pattern " + t + " (patterns must be defined before use)"};
      std::size_t j = 0;
      // The pattern is read with its own index and not as part of a group, so it must close its
      // own brackets and cannot close one of the caller's.
      expand(it->second, j, patterns, out, depth + 1, false);
    } else {
      out.push_back(t);
    }
  }
  if (inGroup) throw Failure{"'[' without ']'"};
}

// Counts the values after the keyword. The list must hold at least the keyword, or the unsigned
// subtraction would wrap round; parseRecipe skips empty lines for that reason.
void need(const std::vector<std::string>& w, std::size_t least, std::size_t most) {
  if (w.size() - 1 < least || w.size() - 1 > most) {
    throw Failure{"\"" + w[0] + "\" takes " + (least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most)) +
                  " values"};
  }
}

Wave waveNamed(const std::string& s) {
  if (s == "square") return Wave::Square;
  if (s == "triangle") return Wave::Triangle;
  if (s == "saw") return Wave::Saw;
  if (s == "sine") return Wave::Sine;
  if (s == "noise") return Wave::Noise;
  throw Failure{"unknown wave \"" + s + "\" (square, triangle, saw, sine, noise)"};
}

void voiceSetting(Voice& v, const std::vector<std::string>& w) {
  const std::string& k = w[0];
  // Does no bounds check of its own, so each branch calls need before it.
  auto at = [&](std::size_t i) { return number(w[i], k.c_str()); };
  if (k == "wave") {
    need(w, 1, 2);
    v.wave = waveNamed(w[1]);
    if (w.size() > 2) v.duty = at(2);
    if (v.duty <= 0 || v.duty >= 1) throw Failure{"duty must lie between 0 and 1"};
  } else if (k == "volume") {
    need(w, 1, 1);
    v.volume = at(1);
  } else if (k == "envelope") {
    need(w, 4, 4);
    v.attack = at(1), v.decay = at(2), v.sustain = at(3), v.release = at(4);
    if (v.attack < 0 || v.decay < 0 || v.release < 0 || v.sustain < 0 || v.sustain > 1) throw Failure{"envelope values out of range"};
  } else if (k == "gate") {
    need(w, 1, 1);
    v.gate = at(1);
    if (v.gate <= 0 || v.gate > 1) throw Failure{"gate must lie in (0, 1]"};
  } else if (k == "vibrato") {
    need(w, 2, 3);
    v.vibratoRate = at(1), v.vibratoDepth = at(2);
    if (w.size() > 3) v.vibratoDelay = at(3);
  } else if (k == "tremolo") {
    need(w, 2, 2);
    v.tremoloRate = at(1), v.tremoloDepth = at(2);
  } else if (k == "sweep") {
    need(w, 2, 2);
    v.sweepSemitones = at(1), v.sweepTime = at(2);
  } else if (k == "lowpass") {
    need(w, 1, 3);
    // A single value sets both ends, so the cut-off stays put; a second one changes only the end.
    // Resonance is the third value and so needs both cut-offs written out.
    v.lowpassFrom = v.lowpassTo = at(1);
    if (w.size() > 2) v.lowpassTo = at(2);
    if (w.size() > 3) v.resonance = at(3);
    if (v.lowpassFrom <= 0 || v.lowpassTo <= 0 || v.resonance < 0.5) throw Failure{"lowpass needs positive cut-offs and a resonance of at least 0.5"};
  } else if (k == "arpeggio") {
    need(w, 1, 1);
    v.arpeggio = at(1);
  } else if (k == "detune") {
    need(w, 1, 1);
    v.detuneCents = at(1);
  } else if (k == "offset") {
    need(w, 1, 1);
    v.offset = at(1);
    // A leading rest leaves no note but does move the end, hence both tests. Setting the clock
    // later would place new notes out of step with those already laid down.
    if (!v.notes.empty() || v.end > 0) throw Failure{"offset must come before the notes"};
    v.end = v.offset;
  } else {
    throw Failure{"unknown voice setting \"" + k + "\""};
  }
}

}  // namespace

double noteFrequency(const std::string& name) {
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semitone = kSemitone[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone, ++i;
  } else if (name[i] == 'b') {
    --semitone, ++i;
  }
  // Exactly one octave digit must remain, so "C10" and "C#" give 0, which pitch reports as not a
  // note.
  if (i >= name.size() || name.size() - i > 1 || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  int octave = name[i] - '0';
  // MIDI numbering, where C4 is 60 and A4, at 440 Hz, is 69. A flat or sharp may cross the octave:
  // Cb4 has semitone -1 and gives 59, the same as B3.
  int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool parseRecipe(const std::string& text, const std::string& source, Recipe& out, std::string& error) {
  // The result is cleared first, so nothing survives from an earlier use. After a failure it may
  // be partly filled and should not be used.
  out = Recipe{};
  out.source = source;
  std::map<std::string, std::vector<std::string>> patterns;
  Voice* voice = nullptr;
  bool rateSet = false;
  std::istringstream in(text);
  int lineNo = 0;
  try {
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      // "#" starts a comment at the start of a line or after a space; in "F#4" it is a sharp.
      for (std::size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1)) {
        // The search goes on past sharps, so "F#4 # loud" is cut at the second sign only.
        if (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) {
          line.resize(h);
          break;
        }
      }
      auto w = words(line);
      if (w.empty()) continue;
      const std::string& k = w[0];
      if (k == "sound") {
        need(w, 1, 1);
        out.name = w[1];
      } else if (k == "kind") {
        need(w, 1, 1);
        // Voices are played like effects; ambient sounds loop like music.
        static const std::map<std::string, std::pair<bool, const char*>> kinds = {
            {"effect", {false, "Se"}}, {"voice", {false, "Voice"}}, {"music", {true, "Music"}}, {"ambient", {true, "Ambient"}}};
        auto kind = kinds.find(w[1]);
        if (kind == kinds.end()) throw Failure{"kind is effect, voice, music or ambient"};
        out.music = kind->second.first;
        out.folder = kind->second.second;
        // The default must not replace a rate given earlier, so rate and kind may come in either
        // order.
        if (!rateSet) out.rate = out.music ? 32000 : 22050;
      } else if (k == "rate") {
        need(w, 1, 1);
        out.rate = static_cast<int>(number(w[1], "rate"));
        if (out.rate < 8000 || out.rate > 96000) throw Failure{"rate out of range"};
        rateSet = true;
      } else if (k == "tempo") {
        need(w, 1, 1);
        out.tempo = number(w[1], "tempo");
        if (out.tempo < 20 || out.tempo > 400) throw Failure{"tempo out of range"};
        // Note lengths are turned into seconds as they are read, so a later tempo could not change
        // them.
        if (!out.voices.empty()) throw Failure{"tempo must come before the voices"};
      } else if (k == "peak") {
        need(w, 1, 1);
        out.peak = number(w[1], "peak");
        if (out.peak <= 0 || out.peak > 1) throw Failure{"peak must lie in (0, 1]"};
      } else if (k == "quality") {
        need(w, 1, 1);
        out.quality = static_cast<float>(number(w[1], "quality"));
      } else if (k == "echo") {
        need(w, 3, 3);
        out.echoDelay = number(w[1], "echo"), out.echoFeedback = number(w[2], "echo"), out.echoMix = number(w[3], "echo");
        if (out.echoDelay <= 0 || out.echoFeedback < 0 || out.echoFeedback >= 1) throw Failure{"echo needs a positive delay and a feedback below 1"};
      } else if (k == "pattern") {
        if (w.size() < 2) throw Failure{"pattern needs a name"};
        // A repeated name adds to the existing pattern, so a long one can be spread over several
        // lines.
        auto& p = patterns[w[1]];
        p.insert(p.end(), w.begin() + 2, w.end());
      } else if (k == "voice") {
        need(w, 1, 1);
        out.voices.push_back(Voice{});
        // Adding a voice may move the whole vector, so the pointer must be taken afresh after each
        // push.
        voice = &out.voices.back();
        voice->name = w[1];
        voice->line = lineNo;
      } else if (k == "notes") {
        if (!voice) throw Failure{"notes before any voice"};
        std::vector<std::string> raw(w.begin() + 1, w.end()), flat;
        std::size_t i = 0;
        expand(raw, i, patterns, flat, 0, false);
        // A new builder per line is enough, because the clock and the last note length live in the
        // voice. Groups must close on their own line, since expand sees only these words.
        VoiceBuilder b(*voice, out.tempo);
        for (const auto& t : flat) b.note(t);
      } else if (voice) {
        voiceSetting(*voice, w);
      } else {
        throw Failure{"unknown setting \"" + k + "\""};
      }
    }
    // Zero means no line applies, so errors about the whole recipe name only the source; the loop
    // below sets it to the voice at fault.
    lineNo = 0;
    if (out.name.empty()) throw Failure{"the recipe has no \"sound NAME\""};
    if (out.voices.empty()) throw Failure{"the recipe has no voice"};
    for (const auto& v : out.voices) {
      lineNo = v.line;
      if (v.notes.empty()) throw Failure{"voice " + v.name + " has no notes"};
      // A loop is as long as its longest voice; a shorter one would fall silent before the seam.
      if (out.music && std::abs(v.end - out.voices[0].end) > 1e-6) {
        // Ends are sums of rounded fractions, such as three "/8t" notes against one quarter, so
        // the test above allows a millionth of a second.
        throw Failure{"voice " + v.name + " lasts " + std::to_string(v.end) + " s but voice " + out.voices[0].name + " " +
                      std::to_string(out.voices[0].end) + " s; music voices must be equally long"};
      }
    }
  } catch (const Failure& f) {
    error = source + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + f.what;
    return false;
  }
  return true;
}

}  // namespace soundsynth
