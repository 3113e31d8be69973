// Start-up: the splash asks for the language at the first start, waits for a network, checks the
// published version against a real HTTP server on 127.0.0.1 and loads the game scene with one
// instance of each manager; the version numbers; the jingle; the title logo; a runner play.

#include "splash/splash.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "audio/audio_manager.hpp"
#include "dialog/dialog_manager.hpp"
#include "dialog/game_title_controller.hpp"
#include "dialog/small_dialogs.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/device/headless/recording_device.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_bindings.hpp"
#include "engine/remote/remote_config.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "loopback_server.hpp"
#include "world_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

using TestServer = testing_support::LoopbackServer;

// The shipped splash and game scene, with a store, a device and a remote configuration of the
// test's choosing.
class SplashScene : public testing_support::WorldFixture {
 protected:
  SplashScene() : WorldFixture(PAWPARADE_ASSET_DIR) {}
  // The members declared below are destroyed after this body but before the base class, so the
  // world has to be taken down here, while the store, configuration, input and mixer it points to
  // still exist.
  ~SplashScene() override {
    WorldFixture::TearDown();  // the sources and handlers go before the services
  }

  // Settles the world's services and loads the splash last, so the scene finds them all from its
  // first frame. The stored language, device.versionString, device.network and the server's answer
  // are set before this call. A failed ASSERT in here ends only start(), not the test that called
  // it.
  void start(const std::string& address, std::chrono::milliseconds timeout = 5000ms) {
    store = std::make_unique<engine::PreferenceStore>(data.path());
    // The cache shares the store's folder, so a second start() in the same test finds both the
    // saved language and the last good answer.
    engine::RemoteConfigSettings s;
    s.address = address;
    s.cacheFolder = data.path();
    s.timeout = timeout;
    config = std::make_unique<engine::RemoteConfig>(s);
    world().setService<engine::PreferenceStore>(store.get());
    world().setService<engine::Device>(&device);
    std::string why;
    // If the bindings don't load, `input` keeps the ones it had; the reason in `why` is not
    // reported.
    if (auto bindings = engine::InputBindings::load(world().assets(), "Input/Bindings", why))
      input.setBindings(std::move(*bindings));
    world().setService<engine::Input>(&input);
    world().setService<engine::AudioMixer>(&mixer);
    world().addSystem(&mixer);
    world().setService<engine::RemoteConfig>(config.get());
    world().addSystem(config.get());
    ASSERT_TRUE(world().loadScene("Splash"));
  }
  // Writes through a store of its own, flushed and gone before start() opens another on the same
  // folder.
  void storeLanguage(int language) {
    engine::PreferenceStore s(data.path());
    s.setInt("language", language);
    ASSERT_TRUE(s.flush());
  }
  // One frame; a running fetch is over first, so its answer comes in a fixed frame.
  void tick(bool submit = false) {
    // The fetch runs in real time while frames are simulated, so without this wait the number of
    // frames before the answer would depend on the machine.
    if (config && config->fetching()) config->waitForFetch(10s);
    input.beginFrame();
    // The key is set anew every frame, so tick(true) followed by tick() is one press and its
    // release.
    input.setKey(engine::Key::Z, submit);
    input.endEvents();
    step();
  }
  // Simulated time at 60 frames a second, cut down to whole frames: run(3) is 180 ticks, with no
  // key held.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) tick();
  }
  // The game scene is recognised by its "Map" object.
  [[nodiscard]] bool inGameScene() { return world().findObject("Map") != nullptr; }
  [[nodiscard]] bool storeDialogUp() { return world().findObjectOfType<Dialog::WebJumpDialogController>() != nullptr; }
  [[nodiscard]] ::Splash::SplashSceneManager* splash() { return world().findObjectOfType<::Splash::SplashSceneManager>(); }
  [[nodiscard]] bool logged(const std::string& text) {
    // The whole line must match; a part of it is not enough.
    for (const auto& e : log().entries())
      if (e.text == text) return true;
    return false;
  }
  template <class T>
  [[nodiscard]] int count() {
    // Counts objects, not components: two T on one object count once. An object already marked for
    // destruction is left out, so a duplicate manager on its way out does not spoil the count.
    int n = 0;
    world().forEachObject([&](engine::GameObject& o) {
      if (o.getComponent<T>() && !o.destroyRequested()) ++n;
    });
    return n;
  }

  // Declared first and so destroyed last: the folder outlives the store and the configuration that
  // use it.
  testing_support::TempDir data;
  std::unique_ptr<engine::PreferenceStore> store;
  std::unique_ptr<engine::RemoteConfig> config;
  engine::RecordingDevice device;
  engine::SilentMixer mixer;
  engine::Input input;
  TestServer server;
};

// The dots are dropped and the remaining digits read as one int, so "1.0.5" gives 105 and "1.0.10"
// gives 1010. Text without digits, a sign, a space, a letter or a value above 2147483647 gives no
// number.
TEST(VersionNumber, ReadsDigitsOnlyAsAWholeNumber) {
  const struct {
    const char* text;
    std::optional<int> number;
  } cases[] = {
      {"1.0.5", 105},       {"1.1.0", 110},          {"1.0.10", 1010},         {"2147483647", 2147483647},
      {"2147483648", {}},   {"99999999999.0.0", {}}, {"", {}},                 {"...", {}},
      {"1.0.a", {}},        {"-1.0", {}},            {"+1.0", {}},             {" 1.0", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(::Splash::VersionNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST_F(SplashScene, FirstStartShowsTheLanguagePanelAndLoadsTheGameAfterTheChoice) {
  start("");
  tick();
  ASSERT_NE(splash(), nullptr);
  engine::GameObject* panel = splash()->ButtonRoot.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  run(3);
  EXPECT_FALSE(inGameScene()) << "nothing loads before a language is chosen";
  EXPECT_FALSE(splash()->loadingObject->activeInHierarchy());

  tick(true);  // English is highlighted: submit chooses it
  // The default of -1 tells a key that was never written from a stored language.
  EXPECT_EQ(store->getInt("language", -1), 2);
  // The choice is stored in the frame of the press; the loading state is checked one frame later.
  tick();
  EXPECT_TRUE(splash()->load);
  EXPECT_TRUE(splash()->loadingObject->activeInHierarchy());
  run(3);
  ASSERT_TRUE(inGameScene());
  EXPECT_NE(world().findObjectOfType<Dialog::GameTitleController>(), nullptr) << "the title is up";
  // One of each manager, and the game scene's own settings with them.
  EXPECT_EQ(count<Game::GameManager>(), 1);
  EXPECT_EQ(count<MasterData::MasterDataManager>(), 1);
  EXPECT_EQ(count<Audio::AudioManager>(), 1);
  EXPECT_EQ(count<Dialog::DialogManager>(), 1);
  EXPECT_EQ(count<InputMng::InputManager>(), 1);
  EXPECT_TRUE(Audio::AudioManager::GetInstance()->titleBgm) << "the game scene's sound settings are kept";
  EXPECT_TRUE(Dialog::DialogManager::GetInstance()->gameTitle);
  EXPECT_EQ(Game::GameManager::GetInstance()->language, 2);
}

TEST_F(SplashScene, ANewerPublishedVersionShowsTheStoreDialogInsteadOfTheGame) {
  const struct {
    const char* published;
    const char* app;
    bool store;
  } cases[] = {
      {"1.1.0", "1.0.9", true},       // 110 > 109
      {"1.0.10", "1.1.0", true},      // 1010 > 110: the numbers, not the parts, are compared
      {"1.0.0", "1.0.0", false},      // equal: the game loads
      {"1.0.0", "1.0.1", false},      // older
      {"99999999999.0", "1.0.0", false},  // too long for a whole number: nothing is signalled
      {"soon", "1.0.0", false},
  };
  for (const auto& c : cases) {
    // Each row needs a splash that has not run yet. The data folder is not renewed, so the cache
    // of the row before is still there, but every row fetches an answer of its own.
    rebuildWorld();
    storeLanguage(2);
    device.versionString = c.app;
    server.answer(200, std::string(R"({"Version": ")") + c.published + "\"}");
    start(server.url("/config"));
    run(3);
    SCOPED_TRACE(std::string(c.published) + " against " + c.app);
    // Holds for "soon" and the overlong number too: the fetch itself succeeds, and only reading
    // the version as a number fails.
    EXPECT_TRUE(logged("New settings loaded this session; update values accordingly."));
    // Exactly one of the two comes up: the store dialog or the game.
    EXPECT_EQ(storeDialogUp(), c.store);
    EXPECT_EQ(inGameScene(), !c.store);
    if (c.store) {
      auto* jump = world().findObjectOfType<Dialog::WebJumpDialogController>();
      EXPECT_EQ(jump->Url, "https://pawparade.example/store") << "the address comes from the scene";
      EXPECT_THAT(jump->messageText->text, HasSubstr("A new version is out!"));
    }
    // The next start() replaces `config` and destroys the old object, so the world must let go of
    // its pointer first.
    world().setService<engine::RemoteConfig>(nullptr);
  }
}

// Whatever the service does wrong, the game goes on to the title; a good answer is kept for the
// next start, when the server fails.
TEST_F(SplashScene, AFailingServiceLetsTheGameLoad) {
  // A null path means no address at all. The huge body is 204800 spaces before a valid "{}", so
  // its size is what gets it refused, not its JSON. /slow ignores the status and body given here
  // and holds its answer far longer than the 300 ms allowed.
  const struct {
    const char* name;
    const char* path;
    int status;
    std::string body;
    const char* origin;  // the line the checker logs
  } cases[] = {
      {"no address", nullptr, 200, "", "No settings loaded this session; using default values."},
      {"404", "/config", 404, "{}", "No settings loaded this session; using default values."},
      {"malformed", "/config", 200, "{\"Version\": ", "No settings loaded this session; using default values."},
      {"huge", "/config", 200, std::string(200 * 1024, ' ') + "{}", "No settings loaded this session; using default values."},
      {"timeout", "/slow", 200, "", "No settings loaded this session; using default values."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rebuildWorld();
    storeLanguage(2);
    server.answer(c.status, c.body);
    start(c.path ? server.url(c.path) : std::string(), 300ms);
    run(2);
    // The rows share a data folder, yet none leaves a good answer behind, so the line speaks of
    // default values and not of cached ones.
    EXPECT_TRUE(logged(c.origin));
    EXPECT_TRUE(inGameScene());
    EXPECT_FALSE(storeDialogUp());
    world().setService<engine::RemoteConfig>(nullptr);
  }
}

TEST_F(SplashScene, AFetchedVersionIsCachedAndUsedWhenTheServerFailsNextTime) {
  storeLanguage(2);
  // 1.2.0 against 1.0.0 compares as 120 > 100, so the first start stops at the store dialog.
  device.versionString = "1.0.0";
  server.answer(200, R"({"Version": "1.2.0"})");
  start(server.url("/config"));
  run(2);
  EXPECT_TRUE(storeDialogUp());
  EXPECT_TRUE(std::filesystem::exists(data.path() / engine::RemoteConfig::kCacheFile));

  world().setService<engine::RemoteConfig>(nullptr);
  // Only the world is new. The language and the cached answer stay in the data folder, so neither
  // is written again.
  rebuildWorld();
  server.answer(500, "");
  start(server.url("/config"));
  run(2);
  EXPECT_TRUE(logged("No settings loaded this session; using cached values from a previous session."));
  // The cached 1.2.0 is still above the app's 1.0.0, so a splash that trusted the cache would show
  // the store dialog here.
  EXPECT_TRUE(inGameScene()) << "only freshly fetched values decide";
}

TEST_F(SplashScene, OfflineShowsTheDialogAndWaitsThenLoadsWhenTheNetworkIsBack) {
  storeLanguage(3);
  device.network = engine::NetworkReachability::NotReachable;
  start("");
  run(1);
  EXPECT_TRUE(logged("internetReachability:NotReachable"));
  auto* dialog = world().findObjectOfType<Dialog::CommonDialogController>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_THAT(dialog->messageText->text, HasSubstr("No hay conexión a internet."));
  run(10);
  EXPECT_FALSE(inGameScene()) << "the splash waits as long as there is no network";

  // The device changes under the running splash, with no new start: the splash has to notice by
  // itself, and a carrier network is enough.
  device.network = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  run(2);
  EXPECT_TRUE(inGameScene());
}

// At volume 0 the jingle is not started at all, rather than played silently; at 0.5 it plays with
// exactly that volume on its source.
TEST_F(SplashScene, TheJingleFollowsTheEffectVolume) {
  for (float volume : {0.0f, 0.5f}) {
    rebuildWorld();
    {
      // The inner block closes this store before start() opens its own on the same folder.
      engine::PreferenceStore s(data.path());
      s.setFloat("sev", volume);
      s.setInt("language", 0);
      ASSERT_TRUE(s.flush());
    }
    start("");
    tick();
    auto* jingle = world().findObject("SplashSceneManager")->getComponent<engine::AudioSource>();
    EXPECT_EQ(jingle->isPlaying(), volume > 0) << volume;
    EXPECT_FLOAT_EQ(jingle->volume, volume);
    world().setService<engine::RemoteConfig>(nullptr);
  }
}

class TitleLogo : public testing_support::WorldFixture {
 protected:
  TitleLogo() : WorldFixture(PAWPARADE_ASSET_DIR) {}
};

TEST_F(TitleLogo, EveryLanguageButJapaneseShowsTheEnglishLogo) {
  testing_support::TempDir data;
  const struct {
    int language;
    const char* sprite;
  } cases[] = {{1, "Sprites/Title/LogoJapanese"}, {2, "Sprites/Title/Logo"}, {3, "Sprites/Title/Logo"}, {0, "Sprites/Title/Logo"}};
  for (const auto& c : cases) {
    // The language is picked up by a newly made GameManager, so each row needs a new world, and
    // the store must be registered before GetInstance() is called.
    rebuildWorld();
    engine::PreferenceStore store(data.path() / std::to_string(c.language));
    store.setInt("language", c.language);
    world().setService<engine::PreferenceStore>(&store);
    auto* game = Game::GameManager::GetInstance();
    ASSERT_EQ(game->language, c.language);
    auto* title = world().assets().load<engine::Template>("Templates/Dialogs/GameTitle");
    ASSERT_NE(title, nullptr);
    // No frame is stepped after the activation: the logo must already be chosen when setActive
    // returns.
    engine::GameObject* copy = world().instantiateInactive(*title);
    copy->setActive(true);
    auto* logo = copy->find("Logo")->getComponent<engine::Image>();
    ASSERT_TRUE(logo->sprite);
    EXPECT_EQ(logo->sprite->path(), c.sprite) << "language " << c.language;
    // `store` is local to this round of the loop, so the world gives up the pointer and is rebuilt
    // before the store is destroyed.
    world().setService<engine::PreferenceStore>(nullptr);
    rebuildWorld();
  }
}

// The program itself, twice on one data folder: the panel, the splash, the title; then the
// splash straight to the title.
TEST(SplashRunner, AFreshDataFolderAsksForTheLanguageOnceThenTheTitleFollows) {
  testing_support::TempDir dir;
  sim::Options o;
  o.assets = PAWPARADE_ASSET_DIR;
  o.frames = 240;
  o.quiet = true;
  o.strict = true;
  o.dataDir = dir.path() / "data";
  o.input = std::filesystem::path(PAWPARADE_ASSET_DIR) / "Scenes" / "Scripts" / "Splash.input";
  o.dump = dir.path() / "first.json";
  // The scene is not set above, so this checks the default of the options.
  ASSERT_EQ(o.scene, "Splash") << "the program starts in the splash";
  ASSERT_EQ(sim::run(o), 0);
  // Malformed or missing JSON makes parse throw, which fails the test at that point.
  auto read = [](const std::filesystem::path& f) { return nlohmann::json::parse(std::ifstream(f)); };
  auto first = read(*o.dump);
  EXPECT_EQ(first["store"]["language"], 2);
  // Compares full object paths from the root, so a same-named object under another parent does not
  // count.
  auto has = [](const nlohmann::json& dump, const std::string& path) {
    for (const auto& p : dump["objects"])
      if (p == path) return true;
    return false;
  };
  EXPECT_TRUE(has(first, "DialogManager/GameTitle"));
  std::vector<std::string> lines;
  for (const auto& l : first["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::Contains("ReachableViaLocalAreaNetwork"));

  // With no script there is nobody to choose a language: the runs below reach the title only if
  // the first one saved it.
  o.input.reset();
  // Five frames are early enough to catch the panel if it came up.
  o.frames = 5;
  o.dump = dir.path() / "panel.json";
  ASSERT_EQ(sim::run(o), 0);
  EXPECT_FALSE(has(read(*o.dump), "Splash/LanguagePanel")) << "a second start skips the panel";
  // Another run from the start on the same folder, not a continuation of the five frames; 120
  // frames are two seconds, enough to get from the splash to the title.
  o.frames = 120;
  o.dump = dir.path() / "second.json";
  ASSERT_EQ(sim::run(o), 0);
  EXPECT_TRUE(has(read(*o.dump), "DialogManager/GameTitle"));
}

}  // namespace
