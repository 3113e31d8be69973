#pragma once
// File writers: 16-bit PCM WAV and Ogg Vorbis (mono).

#include <string>
#include <vector>

namespace soundsynth {

std::string encodeWav(const std::vector<float>& samples, int rate);
// `serial` names the Ogg stream; a fixed one keeps the bytes the same from run to run.
std::string encodeOgg(const std::vector<float>& samples, int rate, float quality, int serial, const std::string& title);

}  // namespace soundsynth
