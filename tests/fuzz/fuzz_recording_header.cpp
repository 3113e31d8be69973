// The header of a recorded play (Recordings/*.input, read by pawparade-sim --replay). A recording
// comes from a player or a bug report, so what is accepted must stay inside the data folder: the
// scene a plain name, the files only those a recording carries, the store values ones the store
// can hold. And what is accepted is written back by recordingHeader as the same recording.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/recording.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

namespace {

bool plainName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

bool insideFolder(const std::string& name) {
  const std::filesystem::path p(name);
  return !name.empty() && p.is_relative() && !p.has_root_path() && name.find_first_of("/\\") == std::string::npos &&
         name != "." && name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto r = app::readRecording(fuzz::text(data, size), error, "fuzz.input");
  if (!r) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!error.empty()) std::abort();  // accepted, yet a fault reported
  if (!plainName(r->scene)) std::abort();
  if (r->frames > app::Recording::kMaxFrames) std::abort();
  const auto& allowed = app::recordedFiles();
  for (const auto& [name, text] : r->files) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) std::abort();
    if (!insideFolder(name)) std::abort();
  }
  // restoreDataFolder reads them as int, float or text: each must fit without a cut.
  if (!r->store.is_object()) std::abort();
  for (const auto& [key, v] : r->store.items()) {
    if (v.is_number_integer()) {
      if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 2147483647u
                                 : v.get<std::int64_t>() < -2147483648LL || v.get<std::int64_t>() > 2147483647LL)
        std::abort();
    } else if (v.is_number_float()) {
      if (!std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > FLT_MAX) std::abort();
    } else if (!v.is_string()) {
      std::abort();
    }
  }
  // Written down and read again, the header is the same recording.
  std::string again;
  auto back = app::readRecording(app::recordingHeader(*r), again, "again");
  if (!back || back->scene != r->scene || back->seed != r->seed || !(back->clock == r->clock) ||
      back->frames != r->frames || back->store != r->store || back->files != r->files)
    std::abort();
  return 0;
}
