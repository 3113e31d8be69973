#pragma once
// The singleton that loads the localization table when it is created.

#include <memory>

#include "engine/core/object.hpp"
#include "game/scene_singleton.hpp"
#include "masterdata/localization.hpp"

namespace MasterData {

class MasterDataManager : public Game::SceneSingleton<MasterDataManager> {
 public:
  // The loaded table; an empty one when the asset is missing, so lookups answer "".
  engine::Ref<MasterData::Localization> Localization;

  void InitializeLoad();
  void awake() override;

 private:
  std::unique_ptr<MasterData::Localization> empty_;
};

// The text of a key in the current language, through the manager (the usual way components ask).
[[nodiscard]] std::string GetText(const std::string& key);

}  // namespace MasterData
