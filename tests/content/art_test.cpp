// The art tool and the art it makes: source errors name the file and line, the same sources give
// the same bytes, and every picture, sheet, animation table and template the game names is in
// the generated folder, in the engine's own formats, at the size its users expect.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "art.hpp"
#include "build.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/animation/animation_table.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "world_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Checks the path from text sources to engine assets at three levels. Small sources written inline
// go through make(), either to provoke an error or to be loaded back by the engine; the shipped
// sources are rebuilt in memory and compared with the folder the build filled; and the contents of
// that folder are loaded as the game would load them and measured. The two roots here are set at
// compile time. The rebuilt files are keyed by their path below the generated root, which is what
// lets the comparisons join the two.
const fs::path kSource = PAWPARADE_SOURCE_DIR;
const fs::path kGenerated = PAWPARADE_GENERATED_ASSET_DIR;

// Reads in binary so that bytes compare exactly. A missing file gives an empty string rather than
// an error, so it shows up as a mismatch against real contents.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The inline sources draw with these characters alone, which is why the 'q' in the first bad
// source is unknown.
const char* kPalette = "palette\n  . transparent\n  r #ff0000\n  b #0000ff\n";

// Builds the given sources (file name, text) and returns what they make.
std::map<std::string, std::string> make(
    const std::vector<std::pair<std::string, std::string>>& files) {
  pixelart::Project p;
  p.parseSharedPalette("palette.art", kPalette);
  // Files are parsed in the order given, so a name defined in an earlier file is the one a later
  // duplicate is reported against.
  for (const auto& [name, text] : files) p.parse(name, text);
  return pixelart::build(p);
}

// Every source under art/, read and built the way the build does.
std::map<std::string, std::string> makeShippedArt() {
  pixelart::Project p;
  p.parseSharedPalette("art/palette.art", readFile(kSource / "art/palette.art"));
  std::vector<fs::path> files;
  // The palette is skipped here because it has already been read as the shared one; it is not an
  // ordinary source.
  for (const auto& e : fs::recursive_directory_iterator(kSource / "art"))
    if (e.path().extension() == ".art" && e.path().filename() != "palette.art")
      files.push_back(e.path());
  // Directory iteration has no fixed order. Sorting gives the same parse order on each run and
  // machine, which the byte comparisons below depend on.
  std::sort(files.begin(), files.end());
  // The path is made relative to the source root, so the names given to the project do not depend
  // on where the tree lies.
  for (const auto& f : files) p.parse(fs::relative(f, kSource).string(), readFile(f));
  return pixelart::build(p);
}

// One faulty source and the text its error must contain. The text is parsed as t.art and the
// earlier file, if there is one, as first.art.
struct BadSource {
  const char* fault;
  const char* earlier;  // another file read first ("" for none)
  const char* text;
  const char* message;
};

const BadSource kBadSources[] = {
    {"unknown palette character", "", "sprite s 2x2\n  rr\n  rq\n",
     "t.art:3: unknown palette character 'q' at column 2"},
    {"ragged row", "", "sprite s 3x2\n  rrr\n  rr\n",
     "t.art:3: row is 2 texels wide, sprite \"s\" is 3"},
    {"rows missing", "", "sprite s 2x3\n  rr\n  rr\n\nsprite t 1x1\n  r\n",
     "t.art:1: sprite \"s\" has 2 rows, its size says 3"},
    {"rows too many", "", "sprite s 1x1\n  r\n  r\n",
     "t.art:3: sprite \"s\" has more than its 1 rows"},
    {"frame of the wrong size", "",
     "sprite a 2x2\n  rr\n  rr\nsprite b 3x2\n  rrr\n  rrr\nsheet S/X\n  cell 2x2\n  frames a b\n",
     "t.art:9: frame \"b\" is 3x2, the cells of \"S/X\" are 2x2"},
    {"duplicate name", "", "sprite a 1x1\n  r\n// again\nsprite a 1x1\n  b\n",
     "t.art:4: sprite \"a\" is already defined at t.art:1"},
    {"duplicate name across files", "sprite a 1x1\n  r\n", "\n\nsprite a 1x1\n  b\n",
     "t.art:3: sprite \"a\" is already defined at first.art:1"},
    {"unknown sprite", "", "sprite a from nothing\nimage X a\n",
     "t.art:1: unknown sprite \"nothing\""},
    {"drawn from itself", "", "sprite a from b\nsprite b from a\nimage X a\n",
     "is drawn from itself"},
    {"output outside the folder", "", "sprite a 1x1\n  r\nimage ../../etc/x a\n",
     "t.art:3: output path \"../../etc/x\""},
    {"absolute output", "", "sprite a 1x1\n  r\nsheet /tmp/x\n", "t.art:3: output path \"/tmp/x\""},
    {"written twice", "", "sprite a 1x1\n  r\nimage X a\nimage X a\n",
     "t.art:4: \"X.png\" is already written by t.art:3"},
    {"animation frame missing", "",
     "sprite a 1x1\n  r\nsheet S\n  frames a\nanim A\n  sheet S\n  state Go loop 0.1 a c\n",
     "t.art:7: state \"Go\": the sheet \"S\" has no frame \"c\""},
    {"animation of no sheet", "", "anim A\n  sheet S\n  state Go loop 0.1 a\n",
     "t.art:1: animation table \"A\": \"S\" is not a sheet made here"},
    {"bad number", "", "sprite a 2x2\n  rect r 0 0 two 1\n",
     "t.art:2: rect: expected a whole number, found \"two\""},
    {"coordinate far outside", "", "sprite a 2x2\n  rect r 0 0 99999 1\n",
     "t.art:2: rect: 99999 is out of range"},
    {"picture too large", "", "sprite a 2100x1\n  fill r\nimage X a\n  scale 8\n",
     "t.art:3: \"X\" would be larger than a picture may be"},
    {"indented line outside a block", "", "  rr\n", "t.art:1: an indented line outside any block"},
    {"border larger than the picture", "",
     "sprite a 2x2\n  rr\n  rr\nimage X a\n  border 2 0 2 0\n",
     "t.art:4: border does not fit the 2x2 picture"},
};

TEST(ArtSources, FaultsNameTheFileAndLine) {
  // SCOPED_TRACE names the failing case, and a case that raises no error does not stop the ones
  // after it.
  for (const auto& c : kBadSources) {
    SCOPED_TRACE(c.fault);
    std::vector<std::pair<std::string, std::string>> files;
    // Tests the first character, so an empty string means there is no earlier file.
    if (*c.earlier) files.push_back({"first.art", c.earlier});
    files.push_back({"t.art", c.text});
    try {
      (void)make(files);
      ADD_FAILURE() << "no error";
    } catch (const pixelart::ArtError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

// A small source through to the engine: the sheet, a mirrored frame, a baked sliced image.
TEST(ArtSources, WhatTheEngineReadsBack) {
  engine::Log::setConsoleEnabled(false);
  // One source covers several rules at once: the pattern walk_* gathers both the drawn and the
  // mirrored frame, scale 2 turns the 3x3 box into a 6x6 picture, and walk_L:0.3 overrides the
  // state's frame time of 0.1.
  auto files = make(
      {{"t.art",
        "// comments and blank lines are fine\n\n"
        "sprite walk_R 3x2   // a frame\n  rb.\n  r..\n"
        "sprite walk_L = mirror walk_R\n"
        "sprite box 3x3\n  fill b\n  dot r 1 1\n"
        "sheet Sheets/Hero\n  cell 3x2\n  ppu 0.5\n  pivot 0.5 0\n  frames walk_*\n"
        "image Ui/Box box\n  scale 2\n  border 2 2 2 2\n"
        "anim Animations/Hero\n  sheet Sheets/Hero\n  state Walk once 0.1 walk_R walk_L:0.3\n"}});
  testing_support::TempDir dir;
  // The results are written out as real files, so the engine's own loaders do the reading.
  for (const auto& [path, bytes] : files) dir.write(path, bytes);
  engine::Assets assets(dir.path());

  // The part after # names one frame of the sheet.
  auto* right = assets.load<engine::Sprite>("Sheets/Hero#walk_R");
  auto* left = assets.load<engine::Sprite>("Sheets/Hero#walk_L");
  ASSERT_TRUE(right && left);
  EXPECT_EQ(right->rect().w, 3);
  EXPECT_FLOAT_EQ(right->pixelsPerUnit(), 0.5f);
  EXPECT_FLOAT_EQ(right->pivot().y, 0.f);
  // alphaAt counts from the bottom-left: the top row is y = 1.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(left->alphaAt(x, 1), right->alphaAt(2 - x, 1)) << x;
  // The top row is "rb.", so its right end is transparent and the mirrored row starts with the
  // gap. Without a gap on one side, the mirror check above would also pass for an unmirrored copy.
  EXPECT_EQ(right->alphaAt(2, 1), 0);

  auto* box = assets.load<engine::Sprite>("Ui/Box");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->rect().w, 6);
  // The border is given in pixels of the finished picture, so it stays 2 although the box was
  // scaled by 2.
  EXPECT_EQ(box->border().left, 2);

  auto* table = assets.load<engine::AnimationTable>("Animations/Hero");
  ASSERT_TRUE(table);
  const auto* walk = table->find("Walk");
  ASSERT_TRUE(walk);
  // The word "once" in the source becomes a state that does not loop.
  EXPECT_FALSE(walk->loop);
  ASSERT_EQ(walk->frames.size(), 2u);
  EXPECT_FLOAT_EQ(walk->frames[1].duration, 0.3f);
  engine::Log::setConsoleEnabled(true);
}

TEST(ShippedArt, TheSameSourcesGiveTheSameBytes) {
  // Each call starts from a new project, so nothing kept from the first build can make the second
  // one agree.
  auto first = makeShippedArt();
  auto second = makeShippedArt();
  // An empty result would equal another empty result and leave the loop below nothing to check.
  ASSERT_FALSE(first.empty());
  // Compared inside EXPECT_TRUE, so a mismatch does not print whole binary files.
  EXPECT_TRUE(first == second);
  // What the build left in the generated folder is what the sources make now.
  for (const auto& [path, bytes] : first) EXPECT_TRUE(readFile(kGenerated / path) == bytes) << path;
}

TEST(ShippedArt, NothingGeneratedIsShadowedByASourceAsset) {
  // Looks for the same path, extension included, in the hand-made assets folder.
  for (const auto& [path, bytes] : makeShippedArt())
    EXPECT_FALSE(fs::exists(kSource / "assets" / path))
        << "assets/" << path << " hides the generated one";
}

// Loads from the generated folder alone, so nothing from the source assets can stand in for a
// missing file. The destructor turns console logging back on even when a test stops early.
class GeneratedAssets : public ::testing::Test {
 protected:
  GeneratedAssets() : assets(kGenerated) { engine::Log::setConsoleEnabled(false); }
  ~GeneratedAssets() override { engine::Log::setConsoleEnabled(true); }

  void expectPicture(const std::string& path, int w, int h) {
    std::string why;
    auto* s = assets.load<engine::Sprite>(path, &why);
    // A failed ASSERT leaves just this helper, so a caller's loop goes on to the next picture; the
    // loader's own reason is added to the message.
    ASSERT_TRUE(s) << path << ": " << why;
    EXPECT_EQ(s->rect().w, w) << path;
    EXPECT_EQ(s->rect().h, h) << path;
  }

  // Field art has 0.5 pixels to a unit, so one texel covers 2 world units and the 32x48 tree
  // stands 64x96 units. The pivot is centred across, and the caller gives its height.
  void expectField(const std::string& path, float pivotY) {
    auto* s = assets.load<engine::Sprite>(path);
    ASSERT_TRUE(s) << path;
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 0.5f) << path;
    EXPECT_FLOAT_EQ(s->pivot().x, 0.5f) << path;
    EXPECT_FLOAT_EQ(s->pivot().y, pivotY) << path;
  }

  // Checks that a table has exactly the expected states, so an extra state fails as well as a
  // missing one, and that each state has frames with real sprites behind them.
  void expectStates(const std::string& path, std::set<std::string> expected,
                    const std::string& defaultState) {
    std::string why;
    auto* t = assets.load<engine::AnimationTable>(path, &why);
    ASSERT_TRUE(t) << path << ": " << why;
    std::set<std::string> states;
    for (const auto& s : t->states) {
      states.insert(s.name);
      ASSERT_FALSE(s.frames.empty()) << path << " " << s.name;
      for (const auto& f : s.frames) {
        ASSERT_TRUE(f.sprite) << path << " " << s.name;
        // A placeholder is not null, so the check above would let it through.
        EXPECT_FALSE(f.sprite->isPlaceholder()) << path << " " << s.name;
      }
    }
    EXPECT_EQ(states, expected) << path;
    EXPECT_EQ(t->defaultState, defaultState) << path;
  }

  // Builds the names the loader expects, such as "Sprites/Field/Tiles#grass", and holds each frame
  // to the cell size of its sheet.
  void expectFrames(const std::string& sheet, const std::vector<std::string>& names, int w, int h) {
    for (const auto& n : names) expectPicture(sheet + "#" + n, w, h);
  }

  engine::Assets assets;
};

// An asset path without its extension, and the width and height the loaded sprite must have.
struct Picture {
  const char* path;
  int w, h;
};

// Sizes in pixels of the PNG: field art at its texel size, UI art baked 2×.
const Picture kPictures[] = {
    {"Sprites/Field/Tree", 32, 48},
    {"Sprites/Field/Bush", 16, 16},
    {"Sprites/Field/Rock", 16, 16},
    {"Sprites/Field/Sign", 16, 16},
    {"Sprites/Field/House", 96, 80},
    {"Sprites/Field/Well", 24, 24},
    {"Sprites/Field/Shadow", 16, 6},
    {"Sprites/Field/TalkBubble", 16, 16},
    {"Sprites/Player/WaterShot", 8, 8},
    {"Sprites/Player/Splash", 4, 4},
    {"Sprites/Player/AcornPop", 16, 16},
    {"Sprites/Player/EggPop", 16, 16},
    {"Sprites/Player/Bubble", 24, 24},
    {"Sprites/Windows/MessagePanel", 24, 24},
    {"Sprites/Windows/FaceFrame", 24, 24},
    {"Sprites/Windows/ChoiceButton", 24, 16},
    {"Sprites/Windows/NextArrow", 16, 16},
    {"Sprites/Windows/TitleButton", 32, 24},
    {"Sprites/Windows/SelectionFrame", 24, 24},
    {"Sprites/Windows/DialogPanel", 32, 32},
    {"Sprites/Title/Background", 667, 375},
    {"Sprites/Title/Logo", 300, 100},
    {"Sprites/Title/PawPrint", 32, 32},
    {"Sprites/Controls/PadBase", 96, 96},
    {"Sprites/Controls/PadArrowOff", 32, 32},
    {"Sprites/Controls/PadArrowOn", 32, 32},
    {"Sprites/Controls/ButtonOff", 56, 56},
    {"Sprites/Controls/ButtonOn", 56, 56},
    {"Sprites/Controls/SmallButtonOff", 40, 40},
    {"Sprites/Controls/SmallButtonOn", 40, 40},
    {"Animals/102/face", 48, 48},
    {"Animals/103/face", 48, 48},
};

TEST_F(GeneratedAssets, EveryPictureAtItsSize) {
  for (const auto& p : kPictures) expectPicture(p.path, p.w, p.h);
  // Things that stand on the ground have their pivot at height 0; the shadow and the water shot
  // below are centred on theirs.
  for (const char* p : {"Sprites/Field/Tree", "Sprites/Field/Bush", "Sprites/Field/Rock",
                        "Sprites/Field/Sign", "Sprites/Field/House", "Sprites/Field/Well",
                        "Sprites/Player/AcornPop", "Sprites/Player/EggPop"})
    expectField(p, 0);
  expectField("Sprites/Field/Shadow", 0.5f);
  expectField("Sprites/Player/WaterShot", 0.5f);
  // The sliced windows keep their borders in baked pixels.
  for (auto [path, border] : {std::pair{"Sprites/Windows/MessagePanel", 6},
                              {"Sprites/Windows/FaceFrame", 6},
                              {"Sprites/Windows/SelectionFrame", 8},
                              {"Sprites/Player/Bubble", 6}}) {
    auto* s = assets.load<engine::Sprite>(path);
    ASSERT_TRUE(s) << path;
    // A sliced window stretches between its borders, so a changed border would distort its frame
    // even at the right picture size.
    EXPECT_EQ(s->border().left, border) << path;
    EXPECT_EQ(s->border().top, border) << path;
  }
}

TEST_F(GeneratedAssets, FieldSheetsAndTheirAnimations) {
  expectFrames(
      "Sprites/Field/Tiles",
      {"grass",       "grass_2",     "flowers",     "tall_grass", "path",        "path_edge_n",
       "path_edge_s", "path_edge_e", "path_edge_w", "water_0",    "water_1",     "shore_n",
       "shore_s",     "shore_e",     "shore_w",     "shore_ne",   "shore_nw",    "shore_se",
       "shore_sw",    "sand",        "bridge",      "stairs",     "stone_floor", "cliff",
       "fence",       "flower_bed",  "wall",        "roof",       "roof_edge",   "door",
       "window",      "floor",       "rug"},
      16, 16);
  auto* grass = assets.load<engine::Sprite>("Sprites/Field/Tiles#grass");
  ASSERT_TRUE(grass);
  // Tiles have their pivot at the left edge, not at the middle like the other field art, so
  // expectField does not suit them.
  EXPECT_FLOAT_EQ(grass->pivot().x, 0.f);
  EXPECT_FLOAT_EQ(grass->pixelsPerUnit(), 0.5f);
  expectFrames("Sprites/Field/SavePoint", {"save_0", "save_1", "save_2", "save_3"}, 24, 24);
  expectStates("Animations/SavePoint", {"Glow"}, "Glow");
  expectFrames("Sprites/Characters/Owl", {"idle_0", "idle_1"}, 16, 24);
  expectFrames("Sprites/Characters/Rabbit", {"idle_0", "idle_1"}, 16, 24);
  expectStates("Animations/Characters/Owl", {"Idle"}, "Idle");
  expectStates("Animations/Characters/Rabbit", {"Idle"}, "Idle");
}

TEST_F(GeneratedAssets, ThePlayerHasEveryState) {
  // The attacks have four directions while moving and standing have eight each: with the five
  // single states that makes 4 + 5 + 16 = 25.
  std::set<std::string> states = {"Attack_U", "Attack_R", "Attack_D", "Attack_L",
                                  "Sleep",    "WakeUp",   "Banzai",   "Damage",   "Fished"};
  for (const char* d : {"U", "UR", "R", "DR", "D", "DL", "L", "UL"}) {
    states.insert(std::string("Move_") + d);
    states.insert(std::string("Idle_") + d);
    // Checks the first standing frame in each of the eight directions; the table check below
    // covers the sprites used by the animations.
    expectPicture(std::string("Sprites/Player/Player#idle_") + d + "_0", 16, 24);
  }
  expectStates("Animations/Player", states, "Sleep");
  auto* t = assets.load<engine::AnimationTable>("Animations/Player");
  ASSERT_TRUE(t);
  // Walking repeats, while being hurt and waking up must run to an end.
  EXPECT_TRUE(t->find("Move_R")->loop);
  EXPECT_FALSE(t->find("Damage")->loop);
  EXPECT_FALSE(t->find("WakeUp")->loop);
  // The whole attack lasts about a fifth of a second; the tolerance allows 0.15 to 0.25.
  EXPECT_NEAR(t->find("Attack_R")->length, 0.2f, 0.05f);
  // Waking up ends standing, facing down.
  EXPECT_EQ(t->find("WakeUp")->frames.back().sprite.get(),
            assets.load<engine::Sprite>("Sprites/Player/Player#idle_D_0"));
}

// Builds the template an animal must have; the number changes just its name and its walk paths.
// For 7 the object is "Animal7", its component references name that same object, and its sprite is
// "Animals/7/Walk#idle_D_0". Parsing the text makes the comparison one of content, so spacing and
// key order in the generated file do not matter.
nlohmann::json followerTemplate(int id) {
  const std::string n = "Animal" + std::to_string(id),
                    walk = "Animals/" + std::to_string(id) + "/Walk";
  return nlohmann::json::parse(R"({"objects": [{"name": ")" + n +
                               R"(", "tag": "Follower", "layer": 8, "position": [0, 0, 200],
    "components": [
      {"type": "Engine.Rigidbody2D", "fields": {"bodyType": "Dynamic", "gravityScale": 0, "fixedRotation": true, "linearDrag": 0}},
      {"type": "Engine.CircleCollider2D", "fields": {"radius": 9, "offset": [0, 8]}},
      {"type": "Engine.SortingGroup", "fields": {"sortingOrder": 0}},
      {"type": "Map.PlayerController", "fields": {"rigid2D": ")" +
                               n + R"(", "playerAnima": ")" + n + R"(", "sorting": ")" + n +
                               R"(", "walkSpeed": 110}},
      {"type": "Engine.SpriteRenderer", "fields": {"sprite": ")" +
                               walk + R"(#idle_D_0"}},
      {"type": "Engine.Animator", "fields": {"controller": ")" +
                               walk + R"("}}],
    "children": [{"name": "Shadow", "position": [0, 1, 1], "components": [
      {"type": "Engine.SpriteRenderer", "fields": {"sprite": "Sprites/Field/Shadow", "sortingOrder": -1}}]}]}]})");
}

TEST_F(GeneratedAssets, EveryAnimalFromOneToAHundredAndOne) {
  // Animals have four directions, where the player has eight.
  const std::set<std::string> states = {"Move_U", "Move_R", "Move_D", "Move_L",
                                        "Idle_U", "Idle_R", "Idle_D", "Idle_L"};
  std::set<std::string> faces;
  for (int id = 1; id <= 101; ++id) {
    SCOPED_TRACE("animal " + std::to_string(id));
    const std::string dir = "Animals/" + std::to_string(id) + "/";
    expectPicture(dir + "face", 48, 48);
    expectPicture(dir + "BodyImage", 64, 64);
    // A sample of the frames, one for each direction; expectStates then checks the sprites the
    // animations use.
    expectFrames(dir + "Walk", {"idle_U_0", "walk_R_1", "idle_D_0", "walk_L_0"}, 16, 16);
    expectField(dir + "Walk#idle_D_0", 0);
    expectStates(dir + "Walk", states, "Idle_D");
    EXPECT_EQ(nlohmann::json::parse(readFile(kGenerated / (dir + "PlayerParent.json"))),
              followerTemplate(id));
    // Collects the raw bytes of each face, so two identical files become one entry and the total
    // falls below 101.
    faces.insert(readFile(kGenerated / (dir + "face.png")));
  }
  EXPECT_EQ(faces.size(), 101u) << "two animals share a face";
}

// The follower templates load with every reference and asset in place, showing the idle-down pose.
class FollowerTemplates : public testing_support::WorldFixture {
 protected:
  FollowerTemplates() : WorldFixture(PAWPARADE_ASSET_DIR) {}
};

TEST_F(FollowerTemplates, LoadWithTheirSpriteAndAnimations) {
  // A sample is enough here, because the generated templates from 1 to 101 are compared in full
  // above.
  for (int id : {1, 50, 100, 101}) {
    SCOPED_TRACE("animal " + std::to_string(id));
    std::string why;
    auto* t = world().loadTemplate("Animals/" + std::to_string(id) + "/PlayerParent", &why);
    ASSERT_TRUE(t) << why;
    // The object is left inactive, so the sprite read below is the one the template gave it and
    // not a frame chosen by a running animator.
    engine::GameObject* o = world().instantiateInactive(*t);
    ASSERT_TRUE(o);
    auto* sprite = o->getComponent<engine::SpriteRenderer>();
    auto* anim = o->getComponent<engine::Animator>();
    ASSERT_TRUE(sprite && anim);
    ASSERT_TRUE(sprite->sprite);
    EXPECT_FALSE(sprite->sprite->isPlaceholder());
    // Compares pointers: the template's sprite must be the very object the asset cache gives for
    // the idle-down frame.
    EXPECT_EQ(sprite->sprite.get(), world().assets().load<engine::Sprite>(
                                        "Animals/" + std::to_string(id) + "/Walk#idle_D_0"));
    ASSERT_TRUE(anim->controller);
    // The default state agrees with the sprite above, so the pose does not jump when the animation
    // starts.
    EXPECT_EQ(anim->controller->defaultState, "Idle_D");
  }
  // Looks through the whole log after the loop, to catch errors that were reported there without
  // making a load fail.
  for (const auto& e : log().entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}

}  // namespace
