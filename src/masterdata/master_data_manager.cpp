/*
 * Loads the localization table through the asset system when the manager awakes, and answers key
 * lookups from it. Rows the parser reports are logged with their line, and the rest of the table
 * is still used.
 */
#include "masterdata/master_data_manager.hpp"

#include "engine/core/fields.hpp"

namespace MasterData {
namespace {

std::unique_ptr<Localization> loadTable(engine::Assets& assets, const std::string& path, std::string& why) {
  auto text = assets.readText(path, ".csv", &why);
  if (!text) return nullptr;
  std::vector<TableProblem> problems;
  auto table = std::make_unique<Localization>();
  table->Text = ParseLocalizationTable(*text, problems);
  for (const TableProblem& p : problems)
    engine::Log::error(assets.root().string() + "/" + path + ".csv: line " + std::to_string(p.line) + ": " + p.reason);
  return table;
}

const bool kLoaderRegistered = engine::Assets::setDefaultLoader<Localization>(loadTable);

}  // namespace

void MasterDataManager::InitializeLoad() {
  std::string why;
  MasterData::Localization* table = world().assets().load<MasterData::Localization>(MasterData::Localization::Path, &why);
  if (!table) {
    engine::Log::error("the localization table could not be loaded: " + why);
    // The manager owns this substitute through `empty_`; it is initialized below just as a loaded
    // table is.
    empty_ = std::make_unique<MasterData::Localization>();
    table = empty_.get();
  }
  Localization = table;
  table->Initialize();
}

void MasterDataManager::awake() {
  // When the check fails no table is loaded here, one reason GetText tests `Localization` before
  // using it.
  if (!DuplicateCheck(false)) return;
  InitializeLoad();
}

std::string GetText(const std::string& key) {
  MasterDataManager* master = MasterDataManager::GetInstance();
  if (!master || !master->Localization) return "";
  return master->Localization->GetText(key);
}

}  // namespace MasterData

PAWPARADE_REGISTER_COMPONENT(MasterData::MasterDataManager, "MasterData.MasterDataManager");
