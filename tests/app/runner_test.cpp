// The headless runner end to end: its command line, a run of the example scene, and bad scenes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/fields.hpp"
#include "engine/store/preference_store.hpp"
#include "game/game_manager.hpp"
#include "world_fixture.hpp"

using testing::HasSubstr;

namespace RunnerTest {

// Stand-ins for the save and continue steps of a scripted scene.
class SaveSoon : public engine::Component {
 public:
  void start() override {
    auto* game = Game::GameManager::GetInstance();
    game->GetItem(3, 5);
    game->FragSet(7, true);
    game->DataSave({48.5f, -16, 0}, true);
  }
};
class Continue : public engine::Component {
 public:
  void start() override { Game::GameManager::GetInstance()->DataLoad(); }
};
// Logs an error in its update of frame `frame`: inside the strict window in frame 1, after it later.
class ErrorInFrame : public engine::Component {
 public:
  int frame = 1;
  template <class V>
  void fields(V& v) {
    v("frame", frame);
  }
  void update() override {
    if (world().time().frameCount == static_cast<std::uint64_t>(frame))
      engine::Log::error(gameObject()->path() + ": broken in frame " + std::to_string(frame));
  }
};

// Logs `lines` info lines in every update, and an error in frame 1 when `failFirst` is set.
class Chatty : public engine::Component {
 public:
  int lines = 1;
  bool failFirst = false;
  template <class V>
  void fields(V& v) {
    v("lines", lines);
    v("failFirst", failFirst);
  }
  void update() override {
    const auto frame = world().time().frameCount;
    if (failFirst && frame == 1) engine::Log::error("Chatty: broken in frame 1");
    for (int i = 0; i < lines; ++i) engine::Log::info("frame " + std::to_string(frame) + " line " + std::to_string(i));
  }
};

}  // namespace RunnerTest

PAWPARADE_REGISTER_COMPONENT(RunnerTest::Chatty, "Test.Chatty");
PAWPARADE_REGISTER_COMPONENT(RunnerTest::SaveSoon, "Test.SaveSoon");
PAWPARADE_REGISTER_COMPONENT(RunnerTest::Continue, "Test.Continue");
PAWPARADE_REGISTER_COMPONENT(RunnerTest::ErrorInFrame, "Test.ErrorInFrame");

namespace {

struct BadArgs {
  std::vector<std::string> args;
  const char* error;
};

TEST(RunnerArguments, MistakesAreNamed) {
  const BadArgs cases[] = {
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames"}, "--frames needs a value"},
      {{"--dt", "0"}, "--dt needs a number of seconds"},
      {{"--dt", "-1"}, "--dt needs a number of seconds"},
      {{"--seed", "1.5"}, "--seed needs a whole number"},
      {{"--screenshot", "shot.png"}, "--screenshot needs FRAME:PATH"},
      {{"--screenshot", "5:"}, "--screenshot needs FRAME:PATH"},
      {{"--fast"}, "unknown option \"--fast\""},
  };
  for (const BadArgs& c : cases) {
    std::string error;
    EXPECT_FALSE(sim::parseArguments(c.args, error)) << c.args[0];
    EXPECT_THAT(error, HasSubstr(c.error)) << c.args[0];
  }
}

TEST(RunnerArguments, ValuesAreRead) {
  std::string error;
  auto o = sim::parseArguments({"--scene", "GameScene", "--frames", "30", "--dt", "0.02", "--seed", "9",
                                "--screenshot", "3:a.png", "--screenshot", "7:b.png", "--dump", "d.json"},
                               error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scene, "GameScene");
  EXPECT_EQ(o->frames, 30u);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->seed, 9u);
  ASSERT_EQ(o->screenshots.size(), 2u);
  EXPECT_EQ(o->screenshots[1].frame, 7u);
  EXPECT_EQ(o->screenshots[1].file, "b.png");
  EXPECT_FALSE(o->strict);
  EXPECT_EQ(o->logLines, 10000u);
  auto strict = sim::parseArguments({"--strict", "--quiet", "--log-lines", "0"}, error);
  ASSERT_TRUE(strict) << error;
  EXPECT_TRUE(strict->strict);
  EXPECT_TRUE(strict->quiet);
  EXPECT_EQ(strict->logLines, 0u);
}

// A capture with a limit holds the newest lines and counts all of them, so a long run's log does
// not grow without end.
TEST(RunnerLog, ABoundedCaptureKeepsTheNewestLinesAndCountsAll) {
  engine::Log::setConsoleEnabled(false);
  const struct {
    std::size_t limit;
    int logged;
  } cases[] = {{0, 25}, {1, 0}, {1, 5}, {3, 2}, {3, 3}, {3, 7}, {4, 8}, {4, 9}, {10, 1000}};
  for (const auto& c : cases) {
    engine::LogCapture capture(c.limit);
    for (int i = 0; i < c.logged; ++i)
      (i % 3 == 0 ? engine::Log::warning : engine::Log::info)("line " + std::to_string(i));
    const std::string which = "limit " + std::to_string(c.limit) + ", " + std::to_string(c.logged) + " lines";
    const std::size_t kept = c.limit ? std::min<std::size_t>(c.limit, c.logged) : c.logged;
    const auto newest = capture.newest();
    ASSERT_EQ(newest.size(), kept) << which;
    for (std::size_t i = 0; i < kept; ++i)
      EXPECT_EQ(newest[i].text, "line " + std::to_string(c.logged - kept + i)) << which;
    if (c.limit) EXPECT_LE(capture.entries().size(), 2 * c.limit) << which;
    EXPECT_EQ(capture.logged(), static_cast<std::size_t>(c.logged)) << which;
    EXPECT_EQ(capture.logged(engine::LogLevel::Warning), static_cast<std::size_t>((c.logged + 2) / 3)) << which;
    EXPECT_EQ(capture.dropped(), c.logged - kept) << which;
  }
}

class RunnerRun : public testing::Test {
 protected:
  testing_support::TempDir dir;
  // A quiet run of `frames` frames of a scene from `assets`.
  static sim::Options quietRun(const std::filesystem::path& assets, const char* scene, std::uint64_t frames) {
    sim::Options o;
    o.assets = assets;
    o.scene = scene;
    o.frames = frames;
    o.quiet = true;
    return o;
  }
  nlohmann::json readDump(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
};

TEST_F(RunnerRun, ExampleSceneRunsAndDumpsObjectsAndLog) {
  sim::Options o = quietRun(sim::defaultAssets(), "Example", 120);
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  EXPECT_EQ(dump["frames"], 120);
  EXPECT_THAT(dump["objects"].get<std::vector<std::string>>(), testing::Contains("Windmill"));
  std::vector<std::string> lines;
  for (auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::Contains("Greeter: hello, Windmill"));
  EXPECT_THAT(lines, testing::Contains("Sparks: made Sparks/Spark3"));
  EXPECT_THAT(lines, testing::Contains("Sparks/Spark1 is gone"));
  EXPECT_THAT(lines, testing::Contains("PhysicsDemo/Walker: trigger enter Gate (tag Goal)"));
  EXPECT_THAT(lines, testing::Contains("PhysicsDemo/Gate: trigger enter Walker (tag Player)"));
  // The same seed and input give the same run.
  sim::Options again = o;
  again.dump = dir.path() / "again.json";
  ASSERT_EQ(sim::run(again), 0);
  EXPECT_EQ(readDump(*again.dump)["log"], dump["log"]);
}

TEST_F(RunnerRun, TheInputScriptDrivesTheInputLayer) {
  sim::Options o = quietRun(sim::defaultAssets(), "Example", 12);
  o.input = dir.write("input.txt", "# presses\n3 press Check\n4 release Check\n8 key down X\n9 key up X\n");
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  std::vector<std::string> lines;
  for (auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::Contains("Check pressed in frame 3"));
  EXPECT_THAT(lines, testing::Contains("Run pressed in frame 8"));  // X is bound to Run

  o.input = dir.write("bad.txt", "3 press Check\n5 jump\n");
  EXPECT_EQ(sim::run(o), 2);
  o.input = dir.write("unknown.txt", "3 press Fly\n");
  EXPECT_EQ(sim::run(o), 2);
}

TEST_F(RunnerRun, TheDumpHoldsTheGameStateAndTheStoreIsTheDataFolders) {
  dir.write("Scenes/State.json", R"({"objects": [{"name": "Game", "components": [{"type": "Game.GameManager"}]}]})");
  auto data = dir.path() / "data";
  {
    engine::PreferenceStore store(data);
    store.setFloat("sev", 0.25f);
    store.setInt("language", 3);
    ASSERT_TRUE(store.flush());
  }
  sim::Options o = quietRun(dir.path(), "State", 3);
  o.dataDir = data;
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  auto& game = dump["state"]["GameManager"];
  ASSERT_TRUE(game.is_object()) << dump.dump(2);
  EXPECT_EQ(game["seVolume"], 0.25);
  EXPECT_EQ(game["language"], 3);
  EXPECT_EQ(game["platformId"], 1);
  EXPECT_EQ(game["flagID"].size(), 200u);
  EXPECT_EQ(game["oneWeekScore"][0], 50);
}

TEST_F(RunnerRun, ScreenshotsShowTheFrame) {
  sim::Options o = quietRun(sim::defaultAssets(), "Example", 3);
  o.screenshots = {{1, dir.path() / "first.png"}, {3, dir.path() / "third.png"}};
  ASSERT_EQ(sim::run(o), 0);
  for (const char* name : {"first.png", "third.png"}) {
    std::ifstream png(dir.path() / name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
    EXPECT_GT(std::filesystem::file_size(dir.path() / name), 100u) << name;
  }
  o.screenshots = {{1, dir.path() / "first.png" / "x.png"}};  // under a file: cannot be written
  EXPECT_EQ(sim::run(o), 2);  // a picture that cannot be written is not a success
}

TEST_F(RunnerRun, ASaveSurvivesARestartWithTheSameDataFolder) {
  dir.write("Scenes/Save.json",
            R"({"objects": [{"name": "Game", "components": [{"type": "Game.GameManager"}, {"type": "Test.SaveSoon"}]}]})");
  dir.write("Scenes/Continue.json",
            R"({"objects": [{"name": "Game", "components": [{"type": "Game.GameManager"}, {"type": "Test.Continue"}]}]})");
  sim::Options o;
  o.assets = dir.path();
  o.frames = 2;
  o.quiet = true;
  o.dataDir = dir.path() / "data";
  o.scene = "Save";
  ASSERT_EQ(sim::run(o), 0);
  o.scene = "Continue";
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["saveNumber"], 1);
  EXPECT_EQ(game["itemID"][3], 5);
  EXPECT_EQ(game["flagID"][7], true);
  EXPECT_EQ(game["playerSavePos"][0], 48);  // stored rounded half to even
}

TEST_F(RunnerRun, TheTalkDemoPlaysFromItsInputScript) {
  sim::Options o = quietRun(sim::defaultAssets(), "TalkDemo", 200);
  o.input = sim::defaultAssets() / "Scenes" / "Scripts" / "TalkDemo.input";
  o.dataDir = dir.path() / "data";
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["flagID"][40], true);  // set when the scene ended
  EXPECT_EQ(game["itemID"][10], 1);  // the egg she offers
  EXPECT_EQ(game["saveNumber"], 1);
  std::vector<std::string> backLog = game["backLog"];
  EXPECT_THAT(std::vector<std::string>(backLog.begin(), backLog.begin() + 4),
              testing::ElementsAre("talk_bunny_again", "talk_bunny3", "talk_bunny2", "talk_bunny1"));
  EXPECT_EQ(dump["store"]["I10"], 1);  // saved with the egg
  EXPECT_EQ(dump["store"]["F40"], 0);  // the flag came after the save
  EXPECT_EQ(dump["store"]["ST"], 1);
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
  std::vector<std::string> lines;
  for (auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::Contains("AgainEventstart"));  // the second talk took the flag's branch
}

// --strict: errors logged from reading the scene's file to the end of its first frame fail the
// run, each named on stderr and in the dump's "loadErrors"; later errors and warnings do not.
TEST_F(RunnerRun, StrictFailsOnErrorsLoggedWhileTheSceneLoads) {
  auto scene = [](const std::string& components) {
    return R"({"objects": [{"name": "Main Camera", "components": [{"type": "Engine.Camera"}]},
                            {"name": "A", "components": [)" + components + "]}]}";
  };
  const std::string badSprite = R"({"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Nowhere"}})";
  const struct {
    const char* name;
    std::string components;
    std::uint64_t frames;
    int strictStatus;
    const char* named;  // in each error line on stderr; null: no error in the window
  } cases[] = {
      {"Clean", R"({"type": "Test.ErrorInFrame", "fields": {"frame": 0}})", 3, 0, nullptr},
      {"BadSprite", badSprite, 3, 2, "Sprites/Nowhere"},
      {"BadSpriteNoFrames", badSprite, 0, 2, "Sprites/Nowhere"},
      {"FirstFrame", R"({"type": "Test.ErrorInFrame", "fields": {"frame": 1}})", 3, 2, "A: broken in frame 1"},
      {"SecondFrame", R"({"type": "Test.ErrorInFrame", "fields": {"frame": 2}})", 3, 0, nullptr},
      {"FirstFrameNotRun", R"({"type": "Test.ErrorInFrame", "fields": {"frame": 1}})", 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    dir.write(std::string("Scenes/") + c.name + ".json", scene(c.components));
    sim::Options o = quietRun(dir.path(), c.name, c.frames);
    o.dump = dir.path() / "dump.json";
    EXPECT_EQ(sim::run(o), 0) << c.name << ": without --strict an error is only logged";
    o.strict = true;
    testing::internal::CaptureStderr();
    const int status = sim::run(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.strictStatus) << c.name << "\n" << err;
    const auto loadErrors = readDump(*o.dump)["loadErrors"].get<std::vector<std::string>>();
    if (c.named) {
      EXPECT_THAT(err, HasSubstr("--strict: loading \"" + std::string(c.name) + "\" logged 1 error:")) << c.name;
      EXPECT_THAT(err, HasSubstr(c.named)) << c.name;
      ASSERT_EQ(loadErrors.size(), 1u) << c.name;
      EXPECT_THAT(loadErrors[0], HasSubstr(c.named)) << c.name;
    } else {
      EXPECT_THAT(err, testing::Not(HasSubstr("--strict"))) << c.name;
      EXPECT_THAT(loadErrors, testing::IsEmpty()) << c.name;
    }
  }
  // Two faults: both are named.
  dir.write("Scenes/Two.json", scene(badSprite + R"(, {"type": "Test.ErrorInFrame", "fields": {"frame": 1}})"));
  sim::Options o = quietRun(dir.path(), "Two", 1);
  o.strict = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim::run(o), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("logged 2 errors:"));
  EXPECT_THAT(err, HasSubstr("Sprites/Nowhere"));
  EXPECT_THAT(err, HasSubstr("A: broken in frame 1"));
}

TEST_F(RunnerRun, SceneThatFailsToLoadExitsWithTwo) {
  dir.write("Scenes/Broken.json", R"({"objects": [{"name": "A", "components": [{"type": "No.Such"}]}]})");
  sim::Options o;
  o.assets = dir.path();
  o.scene = "Broken";
  o.quiet = true;
  EXPECT_EQ(sim::run(o), 2);
  o.scene = "Missing";
  EXPECT_EQ(sim::run(o), 2);
}

// A dump or a picture that cannot be written fails the run with the reason; /dev/full takes the
// open and fails the write, as a full disk does.
TEST_F(RunnerRun, AnOutputThatCannotBeWrittenFailsTheRun) {
  ASSERT_TRUE(std::filesystem::exists("/dev/full"));
  const struct {
    const char* name;
    std::optional<std::filesystem::path> dump;
    std::optional<std::filesystem::path> shot;
    const char* said;
  } cases[] = {
      {"full dump", "/dev/full", std::nullopt, "cannot write the dump \"/dev/full\": No space left on device"},
      {"dump nowhere", "/nowhere/at/all/dump.json", std::nullopt, "cannot write the dump"},
      {"full picture", std::nullopt, "/dev/full", "/dev/full: cannot write the PNG (No space left on device)"},
  };
  for (const auto& c : cases) {
    sim::Options o = quietRun(sim::defaultAssets(), "Example", 2);
    o.dump = c.dump;
    if (c.shot) o.screenshots = {{1, *c.shot}};
    testing::internal::CaptureStderr();
    const int status = sim::run(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.name << "\n" << err;
    EXPECT_THAT(err, HasSubstr(c.said)) << c.name;
    EXPECT_THAT(err, testing::Not(HasSubstr("dump written"))) << c.name;
  }
}

// The dump's log is the newest lines with counts of all; the load window's errors are all kept
// however many lines came after them.
TEST_F(RunnerRun, TheDumpKeepsTheNewestLogLinesAndTheLoadErrors) {
  dir.write("Scenes/Chatty.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Test.Chatty", "fields": {"lines": 4, "failFirst": true}}]}]})");
  sim::Options o = quietRun(dir.path(), "Chatty", 10);
  o.logLines = 6;
  o.strict = true;
  o.dump = dir.path() / "dump.json";
  testing::internal::CaptureStderr();
  EXPECT_EQ(sim::run(o), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("Chatty: broken in frame 1"));
  // 40 lines of its own, its error and the warning that the folder has no bindings
  EXPECT_THAT(err, HasSubstr("42 log lines (1 warnings, 1 errors)"));
  auto dump = readDump(*o.dump);
  std::vector<std::string> lines;
  for (auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::ElementsAre("frame 9 line 2", "frame 9 line 3", "frame 10 line 0", "frame 10 line 1",
                                          "frame 10 line 2", "frame 10 line 3"));
  EXPECT_EQ(dump["logDropped"], 36);
  EXPECT_EQ(dump["logCounts"], nlohmann::json({{"debug", 0}, {"info", 40}, {"warning", 1}, {"error", 1}}));
  EXPECT_EQ(dump["loadErrors"], nlohmann::json({"Chatty: broken in frame 1"}));

  o.logLines = 0;  // every line
  o.strict = false;
  ASSERT_EQ(sim::run(o), 0);
  dump = readDump(*o.dump);
  EXPECT_EQ(dump["log"].size(), 42u);
  EXPECT_EQ(dump["logDropped"], 0);
}

// A big store is dumped whole, in key order, with each value's own type.
TEST_F(RunnerRun, TheDumpHoldsEveryStoredValue) {
  dir.write("Scenes/Empty.json", R"({"objects": []})");
  auto data = dir.path() / "data";
  constexpr int kKeys = 40000;
  {
    engine::PreferenceStore store(data);
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "K" + std::to_string(i);
      if (i % 3 == 0) store.setInt(key, i);
      else if (i % 3 == 1) store.setFloat(key, i + 0.5f);
      else store.setString(key, "v" + std::to_string(i));
    }
    ASSERT_TRUE(store.flush());
  }
  sim::Options o = quietRun(dir.path(), "Empty", 1);
  o.dataDir = data;
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  // Read back sorted (an ordered_json would search its keys one by one, too); the order is the
  // text's: every key of the section on a line of its own.
  const auto dump = readDump(*o.dump);
  const auto& stored = dump["store"];
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kKeys));
  std::ifstream text(*o.dump);
  std::vector<std::string> written;
  for (std::string line; std::getline(text, line);)
    if (line.starts_with("    \"K")) written.push_back(line.substr(5, line.find('"', 5) - 5));
  std::vector<std::string> sorted;
  for (const auto& [key, value] : stored.items()) sorted.push_back(key);
  EXPECT_EQ(written, sorted);
  for (const auto& [key, value] : stored.items()) {
    const int i = std::stoi(key.substr(1));
    if (i % 3 == 0) EXPECT_EQ(value, i) << key;
    else if (i % 3 == 1) EXPECT_EQ(value, i + 0.5) << key;
    else EXPECT_EQ(value, "v" + std::to_string(i)) << key;
  }
}

// A file name that is not UTF-8 ends up in the log (the screenshot's line); the dump writes it
// with a replacement character instead of failing.
TEST_F(RunnerRun, ALogLineThatIsNotUtf8IsDumped) {
  sim::Options o = quietRun(sim::defaultAssets(), "Example", 1);
  o.screenshots = {{1, dir.path() / "shot\xff.png"}};
  o.dump = dir.path() / "dump.json";
  ASSERT_EQ(sim::run(o), 0);
  auto dump = readDump(*o.dump);
  std::vector<std::string> lines;
  for (auto& l : dump["log"]) lines.push_back(l["text"]);
  EXPECT_THAT(lines, testing::Contains(HasSubstr("shot\xEF\xBF\xBD.png")));
}

}  // namespace
