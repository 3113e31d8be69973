/*
 * Runs the start-up scene from the choice of a language to the load of the game scene.
 * VersionChecker asks the remote configuration in awake and keeps the outcome as a flag.
 * SplashSceneManager starts its Loading routine once GameManager holds a language; the routine
 * waits for a network, reads that flag, and either stops at the store dialog or removes the
 * splash's managers and loads the game scene. The remaining components fill in a label, animate
 * the wait or pick the logo, and take no part in that path.
 */
#include "splash/splash.hpp"

#include <charconv>
#include <limits>

#include "audio/audio_manager.hpp"
#include "debug/button_glyph.hpp"
#include "dialog/dialog_manager.hpp"
#include "dialog/small_dialogs.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/device/device.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "map/map_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Splash {

// Leading zeros vanish in the number: "0.9.1" becomes "091" and is returned as 91.
std::optional<int> VersionNumber(std::string_view version) {
  std::string digits;
  for (char c : version)
    if (c != '.') digits += c;
  if (digits.empty()) return std::nullopt;
  // Checked by hand first because from_chars accepts a leading minus for an int and stops at the
  // first foreign character without an error: "1.0b" leaves "10b", which ends here.
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;  // too long for an int
  return value;
}

// ---------------------------------------------------------------------------------------------

void VersionChecker::awake() {
  auto* config = world().service<engine::RemoteConfig>();
  if (!config) {
    engine::Log::warning(gameObject()->path() + ": no remote configuration service; the published version is not checked");
    return;
  }
  // The service keeps its handlers for good; this one goes quiet once the checker is gone.
  config->addCompletionHandler([this, alive = alive_](const engine::ConfigResponse& r) {
    // The lambda holds its own share of the flag, so the bool outlives the component; it has to be
    // read before anything goes through this.
    if (*alive) CheckVersion(r);
  });
  // Fetched after the handler is added, so a response cannot come in before there is something to
  // receive it.
  config->fetch();
}

// Only a Remote response is compared; cached and default values leave the flag as it was.
void VersionChecker::CheckVersion(const engine::ConfigResponse& response) {
  switch (response.requestOrigin) {
    case engine::ConfigOrigin::Remote: {
      engine::Log::info("New settings loaded this session; update values accordingly.");
      const auto* config = world().service<engine::RemoteConfig>();
      const std::string published = config ? config->getString("Version") : std::string();
      auto* device = world().service<engine::Device>();
      const std::string own = device ? device->version() : std::string(engine::appVersion());
      const std::optional<int> app = VersionNumber(own);
      const std::optional<int> latest = VersionNumber(published);
      // Without the configuration service the published text is empty, which gives no number and
      // ends here with the flag untouched.
      if (!app || !latest) {
        engine::Log::warning(gameObject()->path() + ": cannot compare the app's version \"" + own +
                             "\" with the published \"" + published + "\"; no update is signalled");
        return;
      }
      // An app at "1.0.9" (109) against a published "1.1.0" (110) raises the flag; equal numbers
      // do not. Nothing lowers it again.
      if (*app < *latest) diffVersion_ = true;
      engine::Log::info("Ver:" + std::to_string(*app) + "<New:" + std::to_string(*latest));
      break;
    }
    case engine::ConfigOrigin::Cached:
      engine::Log::info("No settings loaded this session; using cached values from a previous session.");
      break;
    case engine::ConfigOrigin::Default:
      engine::Log::info("No settings loaded this session; using default values.");
      break;
  }
}

// Hands back an inactive instance, or null when the template is not set. The caller must fill it
// and then activate it, or destroy it; field only names the culprit in the log.
engine::GameObject* VersionChecker::open(const engine::Ref<engine::Template>& t, const char* field) {
  if (!t) {
    engine::Log::error(gameObject()->path() + ": VersionChecker." + field + " (the template) is not set");
    return nullptr;
  }
  return world().instantiateInactive(*t, gameObject());
}

void VersionChecker::commonDialogSet(const std::string& messageKey) {
  engine::GameObject* d = open(commonDialog, "commonDialog");
  if (!d) return;
  auto* c = d->getComponent<Dialog::CommonDialogController>();
  if (!c) {
    engine::Log::error(gameObject()->path() + ": VersionChecker.commonDialog has no Dialog.CommonDialogController");
    // An instance that cannot be given its text would otherwise stay behind in the world,
    // inactive.
    world().destroy(d);
    return;
  }
  // The text goes in before activation, so the dialog already has it when it comes up.
  c->SetText(MasterData::GetText(messageKey));
  d->setActive(true);
}

void VersionChecker::webJumpDialogSet(const std::string& messageKey, const std::string& url) {
  engine::GameObject* d = open(webJumpDialog, "webJumpDialog");
  if (!d) return;
  auto* c = d->getComponent<Dialog::WebJumpDialogController>();
  if (!c) {
    engine::Log::error(gameObject()->path() + ": VersionChecker.webJumpDialog has no Dialog.WebJumpDialogController");
    world().destroy(d);
    return;
  }
  c->SetText(MasterData::GetText(messageKey), url);
  d->setActive(true);
}

void VersionChecker::ShowStoreDialog() {
  // A missing address is only reported: the dialog still opens, as Loading ends right after this
  // call and has nothing else to show.
  if (storeUrl.empty()) engine::Log::error(gameObject()->path() + ": VersionChecker.storeUrl is not set");
  webJumpDialogSet("dialog16", storeUrl);
}

// ---------------------------------------------------------------------------------------------

void SplashSceneManager::start() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  seVolume = game->seVolume;
  if (jingle) jingle->volume = seVolume;
  // Zero or below means no language has been chosen yet. Loading is then left to update, which
  // waits for a value above 0.
  if (game->language <= 0) {
    if (ButtonRoot) ButtonRoot->setActive(true);
    else engine::Log::error(gameObject()->path() + ": SplashSceneManager.ButtonRoot is not set; English is chosen");
    // Without the buttons nobody could choose, and update would wait forever.
    if (!ButtonRoot) game->SetLanguage(2);
  } else {
    // Set before the routine starts, so that update does not start a second one.
    load = true;
    startRoutine(Loading());
  }
  // At volume 0 the jingle is never started, so Loading's wait for it ends at once. Otherwise it
  // is playing well before that wait, which comes after the half second at the routine's start.
  if (seVolume > 0 && jingle) jingle->play();
}

void SplashSceneManager::update() {
  // Polls until a language appears, then latches load so that Loading starts once.
  if (load) return;
  auto* game = Game::GameManager::GetInstance();
  if (game && game->language > 0) {
    load = true;
    startRoutine(Loading());
  }
}

bool SplashSceneManager::reachable() const {
  const auto* device = world().service<engine::Device>();
  if (!device) return true;  // nothing to ask: the version check decides alone
  return device->reachability() != engine::NetworkReachability::NotReachable;
}

engine::Routine SplashSceneManager::Loading() {
  if (loadingObject) loadingObject->setActive(true);
  co_await engine::WaitSeconds{0.5f};

  const auto* device = world().service<engine::Device>();
  // No device service counts as connected, in agreement with reachable().
  const engine::NetworkReachability network =
      device ? device->reachability() : engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  if (network == engine::NetworkReachability::NotReachable) engine::Log::info("internetReachability:NotReachable");
  else engine::Log::info(std::string(engine::reachabilityName(network)));

  if (network == engine::NetworkReachability::NotReachable) {
    if (versionChecker) versionChecker->commonDialogSet("dialog1");
    // The value read above is a snapshot; this wait asks the device afresh through reachable() and
    // lasts as long as the network is away.
    co_await engine::WaitUntil{[this] { return reachable(); }};
    co_await engine::nextFrame();
  }

  if (versionChecker && versionChecker->DiffVersion()) {
    // The start-up ends here: load stays true, so update does not start Loading again and the game
    // scene is not loaded.
    versionChecker->ShowStoreDialog();
    co_return;
  }

  if (iconMove) iconMove->stop = false;
  // The jingle's source goes with this scene: it is let finish first (it is short).
  co_await engine::WaitWhile{[this] { return jingle && jingle->isPlaying(); }};
  handOverManagers();
  co_await engine::nextFrame();
  loading_ = world().loadSceneAsync(gameScene);
  // A null operation ends the wait instead of being dereferenced.
  co_await engine::WaitUntil{[this] { return !loading_ || loading_->isDone(); }};
  if (loading_ && !loading_->result()) engine::Log::error(gameObject()->path() + ": \"" + gameScene + "\" did not load");
}

// The managers the splash made on the way (a sound, a dialog's close) have none of the game
// scene's settings; left alive they would be the ones kept, and the game scene's own would
// remove themselves as duplicates. So they go before the load and the game scene's are the
// one instance each. The game state and the text table are kept: they are what the splash
// has read and chosen.
void SplashSceneManager::handOverManagers() {
  auto release = [this](engine::Component* c) {
    // A manager on this component's own object is spared, since destroying that object would take
    // the running Loading with it.
    if (c && c->gameObject() != gameObject()) world().destroy(c->gameObject());
  };
  release(world().findObjectOfType<Audio::AudioManager>(true));
  release(world().findObjectOfType<InputMng::InputManager>(true));
  release(world().findObjectOfType<Dialog::DialogManager>(true));
  release(world().findObjectOfType<Message::MessageWindowManager>(true));
  release(world().findObjectOfType<Map::MapManager>(true));
}

// ---------------------------------------------------------------------------------------------

void VersionText::start() {
  if (!versionText) {
    engine::Log::error(gameObject()->path() + ": VersionText.versionText is not set");
    return;
  }
  // Same choice of source as in CheckVersion, so the label shows the version that is compared.
  const auto* device = world().service<engine::Device>();
  versionText->setText("Ver." + (device ? device->version() : std::string(engine::appVersion())));
}

void LoadingDot::start() {
  if (!DotText) {
    engine::Log::error(gameObject()->path() + ": LoadingDot.DotText is not set");
    return;
  }
  // The authored label is read once as the base; update appends to it rather than to its own last
  // output, which would pile up dots.
  originText = DotText->text;
}

void LoadingDot::update() {
  if (!DotText) return;
  timer += world().time().deltaTime;
  if (timer > 1) {
    timer = 0;
    ++quantity;
    dotText += ".";
  }
  // quantity follows the length of dotText. The fourth dot is cut back to one within the same
  // update, so "...." is never shown.
  if (quantity > 3) {
    quantity = 1;
    dotText = ".";
  }
  DotText->setText(originText + dotText);
}

// Scaled by the frame time to keep the speed independent of the frame rate: a frame of 0.02 s
// turns it by 20.
void LoadingCircle::update() { transform().rotateZ(-1000.0f * world().time().deltaTime); }

// The language is read at the moment of enabling, and one not yet chosen also gets the English
// logo. Nothing here puts the authored sprite back.
void titleLogoChanger::onEnable() {
  auto* game = Game::GameManager::GetInstance();
  if (!game || game->language == 1) return;
  if (!titleImage || !englishTitle) {
    engine::Log::error(gameObject()->path() + ": titleLogoChanger.titleImage or englishTitle is not set");
    return;
  }
  titleImage->sprite = englishTitle;
}

}  // namespace Splash

PAWPARADE_REGISTER_COMPONENT(Splash::VersionChecker, "Splash.VersionChecker");
PAWPARADE_REGISTER_COMPONENT(Splash::SplashSceneManager, "Splash.SplashSceneManager");
PAWPARADE_REGISTER_COMPONENT(Splash::VersionText, "Splash.VersionText");
PAWPARADE_REGISTER_COMPONENT(Splash::LoadingDot, "Splash.LoadingDot");
PAWPARADE_REGISTER_COMPONENT(Splash::LoadingCircle, "Splash.LoadingCircle");
PAWPARADE_REGISTER_COMPONENT(Splash::titleLogoChanger, "Splash.titleLogoChanger");
