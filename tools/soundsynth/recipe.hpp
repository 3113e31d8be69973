#pragma once
// A sound recipe: global settings, named voices (an instrument and the notes it plays) and
// reusable patterns. The text format is described in docs/content.md.

#include <map>
#include <string>
#include <vector>

namespace soundsynth {

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// One note (or chord, or rest) of a voice, already placed on the voice's time line.
struct Note {
  double start = 0;             // seconds from the start of the sound
  double length = 0;            // seconds the note occupies on the time line
  std::vector<double> pitches;  // Hz; empty for a rest, several for a chord
  double glideTo = 0;           // Hz the (single) pitch slides to over the note; 0 for none
  double velocity = 1;
};

struct Voice {
  std::string name;
  int line = 0;
  Wave wave = Wave::Square;
  double duty = 0.5;  // square only
  double volume = 0.5;
  double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;  // seconds, level
  double gate = 1;                                                   // part of the note held
  double vibratoRate = 0, vibratoDepth = 0, vibratoDelay = 0;         // Hz, semitones, s
  double tremoloRate = 0, tremoloDepth = 0;                           // Hz, 0..1
  double sweepSemitones = 0, sweepTime = 0;  // each note starts this far off its pitch
  double lowpassFrom = 0, lowpassTo = 0, resonance = 0.7;             // Hz over each note; 0 off
  double arpeggio = 0;  // seconds per chord tone; 0 plays chords together
  double detuneCents = 0;  // a second oscillator this far above, for a fuller tone
  double offset = 0;       // seconds of silence before the first note
  std::vector<Note> notes;
  double end = 0;         // time line length (offset and note lengths)
  double noteLength = 0;  // the last note value written; later notes without one reuse it
};

struct Recipe {
  std::string source;  // file the recipe came from, for messages
  std::string name;    // output file stem
  bool music = false;  // loops seamlessly as an OGG (music and ambient sounds); else a WAV
  std::string folder = "Se";  // where under the output folder: Se, Voice, Music or Ambient
  int rate = 22050;
  double tempo = 120;  // quarter notes per minute
  double peak = 0.85;  // the loudest sample after normalising
  float quality = 0.2f;
  double echoDelay = 0, echoFeedback = 0, echoMix = 0;
  std::vector<Voice> voices;
};

// Reads a recipe; on a mistake, returns false with "file:line: what" in `error`.
bool parseRecipe(const std::string& text, const std::string& source, Recipe& out, std::string& error);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Eb3"; 0 when it is not one.
double noteFrequency(const std::string& name);

}  // namespace soundsynth
