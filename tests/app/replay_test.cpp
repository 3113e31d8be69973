// Recorded plays: what the recorder writes replays into Input exactly as the play fed it, a
// recording's header is checked before anything runs, and --replay restores the recorded data
// folder and plays the same frames on every run (a play recorded in the window under Xvfb).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/recording.hpp"
#include "app/sim/runner.hpp"
#include "engine/input/headless/input_script.hpp"
#include "engine/store/preference_store.hpp"
#include "world_fixture.hpp"

using testing::HasSubstr;

namespace {

const std::filesystem::path kGolden = PAWPARADE_GOLDEN_DIR;

// Everything a frame of Input answers, as text, so two Inputs can be compared frame by frame.
std::string snapshot(const engine::Input& in) {
  std::ostringstream s;
  for (int k = 1; k < static_cast<int>(engine::Key::Count); ++k) {
    auto key = static_cast<engine::Key>(k);
    if (in.getKey(key) || in.getKeyDown(key) || in.getKeyUp(key))
      s << "key " << k << in.getKey(key) << in.getKeyDown(key) << in.getKeyUp(key) << ";";
  }
  for (int b = 0; b < engine::Input::kMouseButtons; ++b)
    s << "mouse " << in.getMouseButton(b) << in.getMouseButtonDown(b) << in.getMouseButtonUp(b) << ";";
  s << "at " << in.mousePosition().x << "," << in.mousePosition().y << " moved " << in.getAxis("Mouse X") << ","
    << in.getAxis("Mouse Y") << " wheel " << in.getAxis("Mouse ScrollWheel") << ";";
  for (int i = 0; i < in.touchCount(); ++i) {
    engine::Touch t = in.getTouch(i);
    s << "touch " << t.fingerId << " " << t.position.x << "," << t.position.y << " " << static_cast<int>(t.phase) << ";";
  }
  s << "pads " << in.padCount() << " family " << static_cast<int>(in.padFamily(in.padInUse())) << " rumble "
    << in.anyPadHasRumble() << ";";
  for (int b = 0; b < engine::kPadButtonCount; ++b)
    if (in.getPadButton(b) || in.getPadButtonDown(b) || in.getPadButtonUp(b))
      s << "pad " << b << in.getPadButton(b) << in.getPadButtonDown(b) << in.getPadButtonUp(b) << ";";
  for (const char* a : {"Move", "Look", "Check", "Run", "LTrigger", "RTrigger"}) {
    engine::ActionState st = in.action(a);
    s << a << " " << st.value.x << "," << st.value.y << st.held << st.pressedThisFrame << st.releasedThisFrame << ";";
  }
  return s.str();
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A play with every kind of event, a second pad, taps inside one frame and a key held before
// the recording starts.
constexpr const char* kPlay = R"(
1 key down LeftShift          # held when the recording starts
2 key down Z
2 key up Z
3 mouse move 100.25 200.5
4 mouse down 120 210
5 mouse up 121 211 right
6 scroll -1.5
7 touch down 0 10 20
7 touch down 1 300 40
8 touch move 0 12.75 21
9 touch up 0 12.75 21
9 touch cancel 1 300 40
10 pad connect playstation rumble
11 pad down South
11 pad stick left 0.3 -0.4
12 pad trigger right 0.8
13 pad up South
13 key up LeftShift
14 pad disconnect
15 touch down 2 5 5
15 touch up 2 5 5
)";

class Recorder : public testing_support::WorldFixture {};

TEST_F(Recorder, ItsLinesFeedInputAsThePlayDid) {
  std::string error;
  auto play = engine::InputScript::parse(kPlay, error, "play");
  ASSERT_TRUE(play) << error;
  engine::Input played;
  engine::ScriptedInput source(played, *play);
  world().addSystem(&source);
  step();  // frame 1: the held key goes down before the recorder listens
  std::vector<std::string> seen = {snapshot(played)};
  std::optional<app::InputRecorder> recorder(std::in_place, played, world(), nullptr);
  recorder->writeHeld();
  for (int f = 2; f <= 17; ++f) {
    step();
    seen.push_back(snapshot(played));
  }
  const std::string text = recorder->events();
  recorder.reset();
  world().removeSystem(&source);

  // The recording's frame 1 is the frame the recorder started in: the play's frame 1.
  auto recorded = engine::InputScript::parse(text, error, "recorded");
  ASSERT_TRUE(recorded) << error << "\n" << text;
  rebuildWorld();
  engine::Input replayed;
  engine::ScriptedInput again(replayed, *recorded);
  world().addSystem(&again);
  for (int f = 1; f <= 17; ++f) {
    step();
    // Frame 1 of the replay shows the held key going down, which the play saw in its frame 1 too.
    EXPECT_EQ(snapshot(replayed), seen[static_cast<std::size_t>(f - 1)]) << "frame " << f << "\n" << text;
  }
  world().removeSystem(&again);
}

TEST(RecordingHeader, AFaultyHeaderIsRefusedWithItsLine) {
  const std::string good = "#! recording 1\n#! scene GameScene\n#! seed 5\n#! clock 2026-01-02 03:04:05\n#! frames 9\n";
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"1 key down Z\n", "not a recorded play"},
      {"#! recording 7\n#! scene GameScene\n#! frames 1\n", "r.input:1: a recording of version 7"},
      {"#! recording 1\n#! scene ../Secret\n#! frames 1\n", "r.input:2: expected a scene name"},
      {good + "#! store [1,2]\n", "r.input:6: the store must be a JSON object"},
      {good + "#! store {\"F1\":[1]}\n", "r.input:6: the store must be a JSON object"},
      {good + "#! store {\"F1\":4294967296}\n", "r.input:6: the store must be a JSON object"},
      {"#! recording 1\n#! scene GameScene\n#! frames 99999999999\n", "r.input:3: a play of 99999999999 frames; at most 2160000"},
      {good + "#! file ../../.bashrc \"x\"\n", "r.input:6: a recording carries no file \"../../.bashrc\""},
      {good + "#! file bindings.json {}\n", "r.input:6: the file bindings.json must be written as a JSON text"},
      {good + "#! weather sunny\n", "r.input:6: unknown header \"weather\""},
      {"#! recording 1\n#! scene GameScene\n#! clock 2026-13-01 00:00:00\n#! frames 1\n", "r.input:3: expected a clock"},
      {"#! recording 1\n#! scene GameScene\n", "gives no frame count"},
      // Only a plain name reaches the scene lookup: no space, colon, tilde or control character.
      {"#! recording 1\n#! scene C:Secret\n#! frames 1\n", "r.input:2: expected a scene name, found \"C:Secret\""},
      {"#! recording 1\n#! scene Game Scene\n#! frames 1\n", "r.input:2: expected a scene name"},
      {"#! recording 1\n#! scene ~\n#! frames 1\n", "r.input:2: expected a scene name"},
      {std::string("#! recording 1\n#! scene GameScene\0../x\n#! frames 1\n", 51), "r.input:2: expected a scene name"},
      // A float the store cannot hold would turn infinite when restored.
      {good + "#! store {\"PSPX\":1e300}\n", "r.input:6: the store must be a JSON object"},
      // A second line would silently win over the first, or be left out of the restore.
      {good + "#! scene Splash\n", "r.input:6: a second \"scene\" line"},
      {good + "#! file bindings.json \"{}\"\n#! file bindings.json \"[]\"\n", "r.input:7: a second \"file bindings.json\" line"},
      // Without a seed or a clock the play ran on seed 0 and the date 0000-00-00.
      {"#! recording 1\n#! scene GameScene\n#! clock 2026-01-02 03:04:05\n#! frames 1\n", "gives no seed"},
      {"#! recording 1\n#! scene GameScene\n#! seed 5\n#! frames 1\n", "gives no clock"},
      // The date as written, a day its month has.
      {"#! recording 1\n#! scene GameScene\n#! clock 2026-02-29 00:00:00\n#! frames 1\n", "r.input:3: expected a clock"},
      {"#! recording 1\n#! scene GameScene\n#! clock 2026-1-2 3:4:5\n#! frames 1\n", "r.input:3: expected a clock"},
      {"#! recording 1\n#! scene GameScene\n#! clock 99999999999-01-01 00:00:00\n#! frames 1\n", "r.input:3: expected a clock"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(app::readRecording(c.text, error, "r.input")) << c.text;
    EXPECT_THAT(error, HasSubstr(c.says)) << c.text;
  }
  std::string error;
  auto r = app::readRecording(good + "#! store {\"A\":1,\"B\":0.5,\"C\":\"x\"}\n#! file bindings.json \"{}\"\n", error, "r");
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->seed, 5u);
  EXPECT_EQ(r->frames, 9u);
  EXPECT_EQ(r->clock, (engine::DateTime{2026, 1, 2, 3, 4, 5}));
  std::string leap = good;
  leap.replace(leap.find("2026-01-02"), 10, "2028-02-29");
  EXPECT_TRUE(app::readRecording(leap, error, "r")) << error;
  // A year before 1000 is written back with its four digits.
  app::Recording old = *r;
  old.clock.year = 797;
  auto early = app::readRecording(app::recordingHeader(old), error, "early");
  ASSERT_TRUE(early) << error;
  EXPECT_EQ(early->clock, old.clock);
  // Written and read back, the header is the same recording.
  auto back = app::readRecording(app::recordingHeader(*r), error, "again");
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->store, r->store);
  EXPECT_TRUE(back->store["A"].is_number_integer());
  EXPECT_TRUE(back->store["B"].is_number_float());
  EXPECT_EQ(back->files, r->files);
}

// The play recorded in the window (xdotool under Xvfb): the title, continue, a walk, a click.
class WindowRecording : public testing::Test {
 protected:
  nlohmann::json replay(const std::filesystem::path& data) {
    sim::Options o;
    o.assets = sim::defaultAssets();
    o.replay = kGolden / "meadow-window.input";
    o.quiet = true;
    o.logLines = 0;
    o.dataDir = data;
    o.dump = data.parent_path() / (data.filename().string() + ".json");
    EXPECT_EQ(sim::run(o), 0);
    std::ifstream in(*o.dump);
    return nlohmann::json::parse(in);
  }
  testing_support::TempDir dir;
};

TEST_F(WindowRecording, ReplaysTheSameOnEveryRunFromTheRecordedDataFolder) {
  // A data folder with a save of its own and a bindings file: the replay starts from the
  // recorded state instead.
  {
    engine::PreferenceStore store(dir.path() / "a");
    store.setInt("F99", 1);
    store.setFloat("PSPX", 500);
    ASSERT_TRUE(store.flush());
  }
  dir.write("a/bindings.json", "{}");
  const nlohmann::json first = replay(dir.path() / "a");
  const nlohmann::json second = replay(dir.path() / "b");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first["frames"], 594);
  EXPECT_FALSE(first["store"].contains("F99"));
  EXPECT_EQ(first["store"]["PSPY"], -100.0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a" / "bindings.json"));
  // Continued from the save at (0, -100), then walked right and down.
  const auto& at = first["state"]["MapManager"]["player"]["position"];
  EXPECT_GT(at[0].get<float>(), 60.0f);
  EXPECT_LT(at[1].get<float>(), -130.0f);
  EXPECT_THAT(first["loadErrors"], testing::IsEmpty());
}

TEST(ReplayCommandLine, TheRecordingFixesTheStart) {
  for (const char* clash : {"--input", "--scene", "--seed"}) {
    std::string error;
    EXPECT_FALSE(sim::parseArguments({"--replay", "r.input", clash, "1"}, error));
    EXPECT_THAT(error, HasSubstr(std::string("leave out ") + clash));
  }
  testing_support::TempDir dir;
  sim::Options o;
  o.assets = sim::defaultAssets();
  o.quiet = true;
  o.replay = dir.write("broken.input", "#! recording 1\n#! scene GameScene\n#! frames 5\n7 key down Zed\n");
  EXPECT_EQ(sim::run(o), 2);
  o.replay = dir.path() / "missing.input";
  EXPECT_EQ(sim::run(o), 2);
}

}  // namespace
