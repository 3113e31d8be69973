// The remote configuration's answer as the server (or the cache file) sends it.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/remote/remote_config.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  auto values = engine::RemoteConfig::parseAnswer(fuzz::text(data, size), why);
  if (!values) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // What was accepted is cached as JSON and must read back the same.
  std::string cached = nlohmann::json(*values).dump();
  std::string again;
  auto reread = engine::RemoteConfig::parseAnswer(cached, again);
  if (!reread || *reread != *values) std::abort();
  return 0;
}
