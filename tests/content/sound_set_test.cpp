// The shipped sounds: every clip the audio manager names, the voices and the ambient loops are
// there, decode through the game's own clip loader, have a length that suits their use, are
// audible and start and end without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kSounds = fs::path(PAWPARADE_CONTENT_ASSETS) / "Sounds";

struct Expected {
  const char* name;
  double minSeconds;
  double maxSeconds;
};

// Music loops; effects are short, and "Get" holds the field's ambient sounds for as long as it
// plays, so it is kept near a second and a half.
const std::vector<Expected> kMusic = {{"Title", 15, 60},     {"Boss", 15, 60},     {"Ending", 15, 60},
                                      {"TrueEnding", 15, 60}, {"GameOver", 15, 60}, {"MiniGame1", 15, 60},
                                      {"MiniGame2", 15, 60}};
const std::vector<Expected> kEffects = {
    {"Select", 0.05, 0.4},        {"Cancel", 0.05, 0.4},   {"Choice", 0.05, 0.3},   {"Switch", 0.05, 1},
    {"DoorOpen", 0.3, 3},         {"AutoDoorOpen", 0.3, 3}, {"CageOpen", 0.2, 3},    {"LockOpen", 0.2, 3},
    {"Get", 1.3, 1.7},            {"Joined", 1, 3},        {"Damage", 0.1, 1},      {"CriticalDamage", 0.2, 2},
    {"Attack", 0.1, 1},           {"CriticalAttack", 0.2, 2}, {"Pingpong", 0.5, 3}, {"Boo", 0.3, 2},
    {"Bomb", 0.5, 3},             {"Electric", 0.2, 2}};
// Voices are a character's short call with each message: a page must not drown in it.
const std::vector<Expected> kVoices = {{"Sunny", 0.15, 1}, {"Biscuit", 0.15, 1}, {"Owl", 0.15, 1}, {"Rabbit", 0.15, 1}};
// Ambient loops play under the field for as long as the player stays near.
const std::vector<Expected> kAmbient = {{"Pond", 4, 30}};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double peak(const std::vector<std::int16_t>& s) {
  int most = 0;
  for (auto v : s) most = std::max(most, std::abs(static_cast<int>(v)));
  return most / 32768.0;
}

void expectUsable(const engine::AudioClip& clip, const Expected& e) {
  EXPECT_GE(clip.length(), e.minSeconds) << e.name;
  EXPECT_LE(clip.length(), e.maxSeconds) << e.name;
  const auto& s = clip.samples();
  ASSERT_EQ(s.size(), static_cast<std::size_t>(clip.frames() * clip.channels())) << e.name;
  EXPECT_GT(peak(s), 0.25) << e.name << " is nearly silent";
}

TEST(SoundSet, EffectsAndVoicesAreShortMonoWavsThatFadeOut) {
  std::vector<std::pair<const char*, Expected>> all;
  for (const auto& e : kEffects) all.emplace_back("Se", e);
  for (const auto& e : kVoices) all.emplace_back("Voice", e);
  for (const auto& [folder, e] : all) {
    fs::path file = kSounds / folder / (std::string(e.name) + ".wav");
    ASSERT_TRUE(fs::exists(file)) << file;
    std::string why;
    auto clip = engine::AudioClip::fromWav(readFile(file), why);
    ASSERT_TRUE(clip) << file << ": " << why;
    EXPECT_EQ(clip->channels(), 1) << e.name;
    expectUsable(*clip, e);
    // A tail cut off mid-sound clicks.
    const auto& s = clip->samples();
    EXPECT_LT(std::abs(s.back()) / 32768.0, 0.02) << e.name << " ends abruptly";
  }
}

TEST(SoundSet, MusicAndAmbientLoopsAreOggVorbisWithoutASeam) {
  std::vector<std::pair<const char*, Expected>> all;
  for (const auto& e : kMusic) all.emplace_back("Music", e);
  for (const auto& e : kAmbient) all.emplace_back("Ambient", e);
  for (const auto& [folder, e] : all) {
    fs::path file = kSounds / folder / (std::string(e.name) + ".ogg");
    ASSERT_TRUE(fs::exists(file)) << file;
    std::string why;
    auto clip = engine::AudioClip::fromOgg(readFile(file), why);
    ASSERT_TRUE(clip) << file << ": " << why;
    expectUsable(*clip, e);
    // Looping joins the last sample to the first: a jump there is a click every time round.
    const auto& s = clip->samples();
    ASSERT_GT(s.size(), 2u);
    double jump = std::abs(static_cast<int>(s.back()) - static_cast<int>(s.front())) / 32768.0;
    EXPECT_LT(jump, 0.1) << e.name << " jumps at the loop point";
  }
}

TEST(SoundSet, StaysSmall) {
  std::uintmax_t bytes = 0;
  for (const auto& f : fs::recursive_directory_iterator(kSounds)) {
    if (f.is_regular_file()) bytes += f.file_size();
  }
  EXPECT_LT(bytes, 5u * 1024 * 1024);
}

}  // namespace
