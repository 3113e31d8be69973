#pragma once
// Labels authored with their text key as their own text: they show the text in the current
// language each time they are enabled, and with a reload companion also when the language changes.

#include <string>

#include "engine/render/ui/text.hpp"

namespace MasterData {

class LocalizationText : public engine::Component {
 public:
  engine::Ref<engine::Text> thisText;
  std::string originText;

  template <class V>
  void fields(V& v) {
    v("thisText", thisText);
    v("originText", originText);
  }

  // Shows GetText(originText) in the label.
  void ChangeText();

  void awake() override;
  void onEnable() override;

 private:
  bool hasKey_ = false;
};

class LocalizationTextReload : public engine::Component {
 public:
  engine::Ref<LocalizationText> localizationText;
  int languageId = 0;

  template <class V>
  void fields(V& v) {
    v("localizationText", localizationText);
    v("languageId", languageId);
  }

  void start() override;
  void update() override;
};

}  // namespace MasterData
