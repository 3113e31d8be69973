#pragma once
// The localization master data: one row per text key with its Japanese, English and Spanish
// text, loaded from the table asset "MasterData/Localization" (a UTF-8 CSV file, see
// docs/localization.md).

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.hpp"

namespace MasterData {

namespace LocalizationData {
struct TextEntity {
  std::string key;
  std::string jp;
  std::string en;
  std::string es;
};
}  // namespace LocalizationData

class IMasterData {
 public:
  virtual ~IMasterData() = default;
  virtual void Initialize() = 0;
};

// One problem of the table file, by line.
struct TableProblem {
  int line = 0;
  std::string reason;
};

// Reads the table. Bad rows are skipped and reported; a repeated key keeps its first row.
[[nodiscard]] std::vector<LocalizationData::TextEntity> ParseLocalizationTable(std::string_view text,
                                                                               std::vector<TableProblem>& problems);

class Localization : public engine::Asset, public IMasterData {
 public:
  static constexpr const char* Path = "MasterData/Localization";

  std::vector<LocalizationData::TextEntity> Text;
  std::unordered_map<std::string, std::string> localizations;
  std::unordered_map<std::string, std::string> localizations_En;
  std::unordered_map<std::string, std::string> localizations_Es;

  void Initialize() override;
  // The text of `key` in the language GameManager selects now; "" (and an error) when unknown.
  [[nodiscard]] std::string GetText(const std::string& key) const;
  // The same for a given language index (0 none, 1 Japanese, 2 English, 3 Spanish).
  [[nodiscard]] std::string GetText(const std::string& key, int language) const;
};

}  // namespace MasterData
