// Golden replays (docs/replays.md): each recorded play in tests/golden/ is replayed and must end
// with the dump values its NAME.expect.json lists and draw the pictures it lists, within a small
// tolerance. A failing picture leaves NAME-FRAME.actual.png and NAME-FRAME.diff.png in
// golden-output/ of this test's build folder. PAWPARADE_ACCEPT_GOLDEN=1 rewrites the expected
// values and pictures from the run instead (tools/golden/accept.sh).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/sim/runner.hpp"
#include "engine/render/image.hpp"
#include "world_fixture.hpp"

namespace {

const std::filesystem::path kGolden = PAWPARADE_GOLDEN_DIR;
const std::filesystem::path kOutput = PAWPARADE_GOLDEN_OUTPUT_DIR;

// What an expect file lists when it is first made: where the play ends up and what it saved.
const char* const kFirstValues[] = {"/frames", "/state/MapManager/player/position", "/state/GameManager/flagID",
                                    "/store", "/logCounts/error", "/loadErrors"};

bool accepting() {
  const char* v = std::getenv("PAWPARADE_ACCEPT_GOLDEN");
  return v && *v && std::string(v) != "0";
}

std::vector<std::string> goldenPlays() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(kGolden, ec))
    if (e.path().extension() == ".input") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Equal, with floats within a part in ten thousand: the presets (release, debug, sanitizers)
// may round the last bits of a float differently.
bool close(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number() && (a.is_number_float() || b.is_number_float())) {
    double x = a.get<double>(), y = b.get<double>();
    return std::abs(x - y) <= 1e-4 * std::max({1.0, std::abs(x), std::abs(y)});
  }
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!close(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !close(it.value(), b[it.key()])) return false;
    return true;
  }
  return a == b;
}

struct PictureDiff {
  std::size_t differing = 0;  // pixels with a channel off by more than the threshold
  std::shared_ptr<engine::ImageData> diff;
};

// A pixel differs when a channel is off by more than `threshold`; the picture of the difference
// is the expected one dimmed, with differing pixels in red.
PictureDiff compare(const engine::ImageData& expected, const engine::ImageData& actual, int threshold) {
  PictureDiff d;
  d.diff = engine::ImageData::create(expected.width(), expected.height(), {0, 0, 0, 255});
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      engine::Rgba8 e = expected.at(x, y), a = actual.at(x, y);
      int off = std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b)});
      bool bad = off > threshold;
      d.differing += bad;
      auto dim = [](std::uint8_t c) { return static_cast<std::uint8_t>(c / 4); };
      d.diff->set(x, y, bad ? engine::Rgba8{255, 0, 0, 255} : engine::Rgba8{dim(e.r), dim(e.g), dim(e.b), 255});
    }
  return d;
}

class GoldenReplay : public testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, ReproducesItsValuesAndPictures) {
  const std::string name = GetParam();
  const std::filesystem::path expectFile = kGolden / (name + ".expect.json");
  nlohmann::json expect = nlohmann::json::object();
  if (std::ifstream in(expectFile); in) {
    expect = nlohmann::json::parse(in, nullptr, false, true);
    ASSERT_TRUE(expect.is_object()) << expectFile << ": not a JSON object";
  } else if (!accepting()) {
    FAIL() << expectFile << " is missing: PAWPARADE_ACCEPT_GOLDEN=1 makes it from this run (docs/replays.md)";
  }
  if (!expect.contains("values")) {
    expect["values"] = nlohmann::json::object();
    for (const char* pointer : kFirstValues) expect["values"][pointer] = nullptr;
  }
  if (!expect.contains("pictures")) expect["pictures"] = nlohmann::json::array();

  testing_support::TempDir dir;
  std::filesystem::create_directories(kOutput);
  sim::Options o;
  o.assets = sim::defaultAssets();
  o.replay = kGolden / (name + ".input");
  o.quiet = true;
  o.logLines = 0;
  o.dataDir = dir.path() / "data";
  o.dump = kOutput / (name + ".dump.json");
  for (const auto& p : expect["pictures"])
    o.screenshots.push_back({p.at("frame").get<std::uint64_t>(), dir.path() / (std::to_string(p.at("frame").get<int>()) + ".png")});
  ASSERT_EQ(sim::run(o), 0) << name;
  std::ifstream dumpIn(*o.dump);
  const nlohmann::json dump = nlohmann::json::parse(dumpIn);

  for (auto& [pointer, value] : expect["values"].items()) {
    const nlohmann::json::json_pointer at(pointer);
    const nlohmann::json actual = dump.contains(at) ? dump.at(at) : nlohmann::json("(not in the dump)");
    if (accepting()) value = actual;
    else EXPECT_TRUE(close(value, actual)) << name << ": " << pointer << "\n  expected " << value.dump() << "\n  actual   " << actual.dump();
  }

  for (const auto& p : expect["pictures"]) {
    const int frame = p.at("frame").get<int>();
    const std::filesystem::path shot = dir.path() / (std::to_string(frame) + ".png");
    const std::filesystem::path want = kGolden / (name + "-" + std::to_string(frame) + ".png");
    if (accepting()) {
      std::filesystem::copy_file(shot, want, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    std::string why;
    auto expected = engine::loadImageFile(want, &why);
    auto actual = engine::loadImageFile(shot, &why);
    ASSERT_TRUE(expected && actual) << why;
    ASSERT_EQ(expected->width(), actual->width());
    ASSERT_EQ(expected->height(), actual->height());
    const int threshold = p.value("threshold", 24);
    const double share = p.value("share", 0.002);  // of the pixels that may differ
    PictureDiff d = compare(*expected, *actual, threshold);
    const auto allowed = static_cast<std::size_t>(share * expected->width() * expected->height());
    if (d.differing > allowed) {
      const std::string stem = name + "-" + std::to_string(frame);
      std::filesystem::copy_file(shot, kOutput / (stem + ".actual.png"), std::filesystem::copy_options::overwrite_existing);
      EXPECT_TRUE(engine::saveImagePng(*d.diff, kOutput / (stem + ".diff.png"), &why)) << why;
      ADD_FAILURE() << name << ": frame " << frame << ": " << d.differing << " pixels differ (at most " << allowed
                    << "); see " << (kOutput / (stem + ".actual.png")) << " and " << (kOutput / (stem + ".diff.png"));
    }
  }

  if (accepting()) {
    std::ofstream out(expectFile, std::ios::binary | std::ios::trunc);
    out << expect.dump(2) << "\n";
    ASSERT_TRUE(out) << "cannot write " << expectFile;
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, GoldenReplay, testing::ValuesIn(goldenPlays()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return n;
                         });

// The comparison itself: a change well inside the tolerance passes, a shifted sprite does not.
TEST(GoldenPicture, ToleratesRoundingButNotAMovedSprite) {
  auto base = engine::ImageData::create(100, 100, {40, 120, 40, 255});
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) base->set(x, y, {250, 200, 0, 255});
  auto rounded = engine::ImageData::create(100, 100, {44, 116, 40, 255});
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) rounded->set(x, y, {250, 200, 0, 255});
  EXPECT_EQ(compare(*base, *rounded, 24).differing, 0u);
  auto moved = engine::ImageData::create(100, 100, {40, 120, 40, 255});
  for (int y = 40; y < 60; ++y)
    for (int x = 42; x < 62; ++x) moved->set(x, y, {250, 200, 0, 255});
  PictureDiff d = compare(*base, *moved, 24);
  EXPECT_EQ(d.differing, 80u);  // two columns at each side of the square
  EXPECT_EQ(d.diff->at(41, 50), (engine::Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(d.diff->at(10, 10), (engine::Rgba8{10, 30, 10, 255}));
}

}  // namespace
