#pragma once
// The option dialog: a list of rows walked with the movement input (music and sound-effect
// volume, vibration, credits, language, quit), the maker's three web pages, and close. Closing
// saves the options and, when it was opened from the title screen, brings a fresh title back.

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class OptionDialogController : public engine::Component {
 public:
  static constexpr int kRowMusic = 0, kRowEffects = 1, kRowVibration = 2, kRowCredits = 3, kRowLanguage = 4,
                       kRowQuit = 5;
  static constexpr float kVolumeStep = 0.1f;
  static constexpr float kQuitHoldSeconds = 3;
  static constexpr float kRepeatDelay = 0.4f;     // first auto-repeat after the first step
  static constexpr float kRepeatInterval = 0.2f;  // then one step every this long

  int buttonID = 0;
  std::vector<engine::Ref<engine::Button>> buttons = std::vector<engine::Ref<engine::Button>>(6);
  engine::Ref<engine::Button> privacyButton, termsButton, contactButton, creditButton;
  engine::Ref<engine::Button> sePlusButton, seMinusButton, bgmPlusButton, bgmMinusButton;
  engine::Ref<engine::Button> vibrateButton, languageButton, closeButton, quitButton;
  // The controls row and the page it opens (docs/input.md, "Rebinding").
  engine::Ref<engine::Button> controlsButton;
  engine::Ref<engine::Template> controlsDialog;
  engine::Ref<engine::GameObject> quitWindow;
  engine::Ref<engine::GameObject> languageButtonRoot;
  engine::Ref<engine::Text> seText, bgmText, vibrateText;
  std::vector<engine::Ref<engine::GameObject>> platformController =
      std::vector<engine::Ref<engine::GameObject>>(2);
  int buttonMax = 6;
  bool titleCheck = false;
  bool padHit = false;
  float padHitTimer = 0;
  bool quitCheck = false;
  float quitCounter = 0;
  engine::Ref<engine::Image> quitGauge;
  // The quit panel's line: its {0} becomes the select key or button bound now.
  engine::Ref<engine::Text> quitText;
  int languageId = 0;
  // The maker's web site and its three pages (settings of the content, joined into one address).
  std::string siteUrl;
  std::string privacyPath = "/privacy-policy/";
  std::string termsPath = "/terms-and-conditions/";
  std::string contactPath = "/contact/";

  template <class V>
  void fields(V& v) {
    v("buttonID", buttonID);
    v("buttons", buttons);
    v("privacyButton", privacyButton);
    v("termsButton", termsButton);
    v("contactButton", contactButton);
    v("creditButton", creditButton);
    v("sePlusButton", sePlusButton);
    v("seMinusButton", seMinusButton);
    v("bgmPlusButton", bgmPlusButton);
    v("bgmMinusButton", bgmMinusButton);
    v("vibrateButton", vibrateButton);
    v("languageButton", languageButton);
    v("closeButton", closeButton);
    v("quitButton", quitButton);
    v("controlsButton", controlsButton);
    v("controlsDialog", controlsDialog);
    v("quitWindow", quitWindow);
    v("languageButtonRoot", languageButtonRoot);
    v("seText", seText);
    v("bgmText", bgmText);
    v("vibrateText", vibrateText);
    v("platformController", platformController);
    v("buttonMax", buttonMax);
    v("titleCheck", titleCheck);
    v("padHit", padHit);
    v("padHitTimer", padHitTimer);
    v("quitCheck", quitCheck);
    v("quitCounter", quitCounter);
    v("quitGauge", quitGauge);
    v("quitText", quitText);
    v("languageId", languageId);
    v("siteUrl", siteUrl);
    v("privacyPath", privacyPath);
    v("termsPath", termsPath);
    v("contactPath", contactPath);
  }

  void SetTitleCheck(bool title) { titleCheck = title; }

  void OnClickAudio(bool seCheck, float plusValue);
  void OnClickVibrate();
  void OnClickCredit();
  void OnClickLanguage();
  void OnClickQuit();
  void OnClickControls();
  void OnClickQuitNo();
  void OnClickQuitYes();
  void OnClickPrivacy();
  void OnClickTerms();
  void OnClickContact();
  void OnClickClose();

  // The site address joined with a page path, with exactly one slash between them.
  [[nodiscard]] std::string pageUrl(const std::string& path) const;

  void start() override;
  void update() override;

 private:
  // Not paused and the quit panel is not up.
  [[nodiscard]] bool mayClick() const;
  // The credits, the language chooser or a dialog above this one have the input.
  [[nodiscard]] bool paused() const;
  [[nodiscard]] bool coveredByDialog() const;
  void focusRow(int row);
  void buildTexts();
  void openPage(const std::string& path, const char* field);
  void quitHold(float dt);
  void navigate(float dt);
  void quitGame();
  void fillQuitText();

  bool resumed_ = true;  // false while a sub-dialog holds the input, until one quiet frame has passed
  bool quitting_ = false;
};

}  // namespace Dialog
