#pragma once
// The language panel: three buttons (Japanese, English, Spanish) that set and store the language.
// It is driven by clicks and by the "Submit" and "Navigate" actions.

#include <string>
#include <vector>

#include "engine/render/ui/button.hpp"

namespace MasterData {

class LanguageButton : public engine::Component {
 public:
  // The input actions the panel reads (the action set is the game's Input).
  std::string _submitAction = "Submit";
  std::string _navigateAction = "Navigate";
  std::vector<engine::Ref<engine::Button>> languageButton = std::vector<engine::Ref<engine::Button>>(2);
  int language = 2;
  bool padHit = false;
  bool pressButton = false;

  template <class V>
  void fields(V& v) {
    v("_submitAction", _submitAction);
    v("_navigateAction", _navigateAction);
    v("languageButton", languageButton);
    v("language", language);
    v("padHit", padHit);
    v("pressButton", pressButton);
  }

  void OnclicklanguageButton(int languageID);

  void start() override;
  void onEnable() override;
  void update() override;

 private:
  void selectButton(int index);
};

}  // namespace MasterData
