#pragma once
// Start-up: the splash scene that plays the jingle, asks for the language at the first start,
// waits for a network, checks the published version and then loads "GameScene"; the loading
// animation; the version label; and the title logo that follows the language.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"
#include "engine/remote/remote_config.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {
class IconMoveController;
}

namespace Splash {

// A version with its points removed, read as a whole number: "1.0.10" → 1010. Nothing when what
// is left is empty, holds anything but digits, or does not fit an int (never a wrapped value).
[[nodiscard]] std::optional<int> VersionNumber(std::string_view version);

// Asks the remote configuration for the published "Version" and tells whether it is newer than
// the app's own. The store page's address is content (storeUrl), never code.
class VersionChecker : public engine::Component {
 public:
  engine::Ref<engine::Template> commonDialog;
  engine::Ref<engine::Template> webJumpDialog;
  std::string storeUrl;

  template <class V>
  void fields(V& v) {
    v("commonDialog", commonDialog);
    v("webJumpDialog", webJumpDialog);
    v("storeUrl", storeUrl);
  }

  [[nodiscard]] bool DiffVersion() const { return diffVersion_; }

  void commonDialogSet(const std::string& messageKey);
  void webJumpDialogSet(const std::string& messageKey, const std::string& url);
  void ShowStoreDialog();
  void CheckVersion(const engine::ConfigResponse& response);

  void awake() override;

 private:
  engine::GameObject* open(const engine::Ref<engine::Template>& t, const char* field);
  bool diffVersion_ = false;
  // The completion handler outlives this component inside the service: it asks this first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~VersionChecker() override { *alive_ = false; }
};

class SplashSceneManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> jingle;
  engine::Ref<engine::GameObject> ButtonRoot;
  engine::Ref<engine::GameObject> loadingObject;
  engine::Ref<VersionChecker> versionChecker;
  engine::Ref<Dialog::IconMoveController> iconMove;
  float seVolume = 0.5f;
  bool load = false;
  std::string gameScene = "GameScene";

  template <class V>
  void fields(V& v) {
    v("jingle", jingle);
    v("ButtonRoot", ButtonRoot);
    v("loadingObject", loadingObject);
    v("versionChecker", versionChecker);
    v("iconMove", iconMove);
    v("seVolume", seVolume);
    v("load", load);
    v("gameScene", gameScene);
  }

  void start() override;
  void update() override;

 private:
  engine::Routine Loading();
  void handOverManagers();
  [[nodiscard]] bool reachable() const;
  std::shared_ptr<engine::AsyncOperation> loading_;
};

class VersionText : public engine::Component {
 public:
  engine::Ref<engine::Text> versionText;

  template <class V>
  void fields(V& v) {
    v("versionText", versionText);
  }
  void start() override;
};

// "Loading" followed by one, two or three dots, one more each second.
class LoadingDot : public engine::Component {
 public:
  engine::Ref<engine::Text> DotText;
  std::string originText = "Loading";
  std::string dotText = ".";
  int quantity = 1;
  float timer = 0;

  template <class V>
  void fields(V& v) {
    v("DotText", DotText);
    v("originText", originText);
    v("dotText", dotText);
    v("quantity", quantity);
    v("timer", timer);
  }
  void start() override;
  void update() override;
};

// Turns clockwise, a little under three turns a second.
class LoadingCircle : public engine::Component {
 public:
  template <class V>
  void fields(V&) {}
  void update() override;
};

// The title is authored with the Japanese logo; every other language shows the English one.
class titleLogoChanger : public engine::Component {
 public:
  engine::Ref<engine::Image> titleImage;
  engine::Ref<engine::Sprite> englishTitle;

  template <class V>
  void fields(V& v) {
    v("titleImage", titleImage);
    v("englishTitle", englishTitle);
  }
  void onEnable() override;
};

}  // namespace Splash
