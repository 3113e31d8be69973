// soundsynth: makes the game's music, sound effects, voices and ambient loops from the recipes in
// recipes/.
//
//   soundsynth --out assets/Sounds [--check] RECIPE...
//
// Effects are written to OUT/Se/<name>.wav, voices to OUT/Voice/<name>.wav, music to
// OUT/Music/<name>.ogg and ambient loops to OUT/Ambient/<name>.ogg. With --check nothing
// is written; the run fails if a file differs from what its recipe makes.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "recipe.hpp"
#include "synth.hpp"
#include "writers.hpp"

namespace fs = std::filesystem;

namespace {

// Exit code 2 marks a bad command line, apart from the 1 that main returns when a recipe fails.
int usage() {
  std::cerr << "usage: soundsynth --out DIR [--check] RECIPE...\n";
  return 2;
}

// The number depends on the name alone, so repeated runs hand encodeOgg the same value; a random
// one could make the byte comparison of --check fail on unchanged recipes.
int streamSerial(const std::string& name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  // Clearing the top bit keeps the result from being negative as an int.
  return static_cast<int>(h & 0x7FFFFFFF);
}

bool readFile(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path outDir;
  bool check = false;
  std::vector<fs::path> recipes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // When --out is the last word it has no folder to take, so it falls through to the dash test
    // and prints the usage.
    if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--check") {
      check = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      recipes.emplace_back(a);
    }
  }
  if (outDir.empty() || recipes.empty()) return usage();

  // A bad recipe is counted and skipped, so one run reports the problems of all recipes and still
  // handles the good ones.
  int failures = 0;
  for (const auto& path : recipes) {
    std::string text, error;
    if (!readFile(path, text)) {
      std::cerr << path.string() << ": cannot read\n";
      ++failures;
      continue;
    }
    soundsynth::Recipe recipe;
    if (!soundsynth::parseRecipe(text, path.string(), recipe, error)) {
      std::cerr << error << "\n";
      ++failures;
      continue;
    }
    soundsynth::Rendered sound = soundsynth::render(recipe);
    // The music flag is also set for ambient loops, so they get .ogg too, while effects and voices
    // get .wav.
    fs::path target = outDir / recipe.folder / (recipe.name + (recipe.music ? ".ogg" : ".wav"));
    std::string bytes;
    // An exception from an encoder fails this recipe only, instead of ending the run.
    try {
      bytes = recipe.music ? soundsynth::encodeOgg(sound.samples, sound.rate, recipe.quality, streamSerial(recipe.name), recipe.name)
                           : soundsynth::encodeWav(sound.samples, sound.rate);
    } catch (const std::exception& e) {
      std::cerr << path.string() << ": " << e.what() << "\n";
      ++failures;
      continue;
    }
    double seconds = static_cast<double>(sound.samples.size()) / sound.rate;
    if (check) {
      std::string existing;
      // A target that is missing or cannot be opened counts as different, so --check also catches
      // sounds that were never made.
      bool same = readFile(target, existing) && existing == bytes;
      std::cout << (same ? "same     " : "DIFFERS  ") << target.string() << "\n";
      if (!same) ++failures;
      continue;
    }
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << target.string() << ": cannot write\n";
      ++failures;
      continue;
    }
    std::cout << target.string() << "  " << seconds << " s, " << bytes.size() / 1024 << " KiB\n";
  }
  return failures == 0 ? 0 : 1;
}
