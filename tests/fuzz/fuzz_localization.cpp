// The localization table (MasterData/Localization.csv).
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "masterdata/localization.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<MasterData::TableProblem> problems;
  auto rows = MasterData::ParseLocalizationTable(fuzz::text(data, size), problems);
  // A repeated key keeps its first row, so keys come out unique and never empty.
  std::set<std::string> keys;
  for (const auto& row : rows)
    if (row.key.empty() || !keys.insert(row.key).second) std::abort();
  for (const auto& p : problems)
    if (p.line < 1 || p.reason.empty()) std::abort();
  return 0;
}
