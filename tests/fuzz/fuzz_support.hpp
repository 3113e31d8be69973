#pragma once
// What the fuzz targets share: a quiet log, a scratch folder of their own, and the bytes as text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "engine/core/log.hpp"

namespace fuzz {

// The console would print every rejected input; PAWPARADE_FUZZ_LOG=1 shows it when reproducing.
inline void quietLog() {
  const char* env = std::getenv("PAWPARADE_FUZZ_LOG");
  engine::Log::setConsoleEnabled(env && *env == '1');
}

// One folder per fuzzing process (libFuzzer's -fork and -jobs run several), named by its pid.
// A process that crashes, or a fork child that leaves without running exit handlers, leaves its
// folder behind, so each new one first removes those whose process is gone. The path is never
// destroyed: the exit handler that removes the folder runs after the statics are gone.
inline const std::filesystem::path& scratch() {
  static const std::filesystem::path& folder = *new std::filesystem::path([] {
    namespace fs = std::filesystem;
    constexpr std::string_view kPrefix = "pawparade-fuzz-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kPrefix, 0) != 0) continue;
      const std::string pid = name.substr(kPrefix.size());
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (!fs::exists("/proc/" + pid, ec)) fs::remove_all(entry.path(), ec);
    }
    fs::path made = fs::temp_directory_path() / (std::string(kPrefix) + std::to_string(::getpid()));
    fs::remove_all(made, ec);
    if (!fs::create_directories(made, ec)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch(), ignored);
    });
    return made;
  }());
  return folder;
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();  // a full disk, not a finding of the target
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
