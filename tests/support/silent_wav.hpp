#pragma once
// A silent mono 16-bit WAV file of `frames` samples at 22050 Hz, for tests that need a sound asset
// of a known length and do not care how it sounds.

#include <cstdint>
#include <string>

namespace testing_support {

inline std::string silentWav(std::uint32_t frames) {
  std::string s;
  auto le = [&s](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  s += "RIFF";
  le(36 + frames * 2, 4);
  s += "WAVEfmt ";
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(22050, 4);
  le(44100, 4);
  le(2, 2);
  le(16, 2);
  s += "data";
  le(frames * 2, 4);
  s.append(frames * 2, '\0');
  return s;
}

}  // namespace testing_support
