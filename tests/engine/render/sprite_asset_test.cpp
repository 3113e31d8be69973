// Sprites and sheets loaded by asset path: single images, sidecar settings, sheet frames, and the
// errors for files that are missing, broken, hostile or wrongly described.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sprite.hpp"
#include "world_fixture.hpp"

using engine::Sprite;
using engine::SpriteSheet;

namespace {

// Each test writes small PNG and JSON files, some of them deliberately broken, into a temporary
// folder, loads them by path through an asset store rooted there, and checks the object or the
// error text that comes back. The fixture gives each test a new folder and store, so nothing
// loaded or remembered as failed carries over. Files have to be written before the first load of
// their path, because the store keeps the outcome per path. Good loads are judged by rectangle,
// pivot and alpha, bad ones by a null result and a fragment of the reason.
class SpriteAssets : public ::testing::Test {
 protected:
  // The console switch is static, so the destructor has to turn it back on or later tests in the
  // same process would stay silent.
  SpriteAssets() : assets(dir.path()) { engine::Log::setConsoleEnabled(false); }
  ~SpriteAssets() override { engine::Log::setConsoleEnabled(true); }

  // Creates the parent folders first, so a nested path works in an empty folder. A failed ASSERT
  // here returns only from this helper, and the calling test carries on.
  void png(const std::string& relative, int w, int h) {
    std::filesystem::create_directories((dir.path() / relative).parent_path());
    auto img = engine::ImageData::create(w, h, {10, 20, 30, 255});
    img->set(0, 0, {0, 0, 0, 0});  // one transparent texel at the top-left
    std::string why;
    ASSERT_TRUE(engine::saveImagePng(*img, dir.path() / relative, &why)) << why;
  }

  // Declared before the store because members are built in this order: the store's constructor
  // needs the folder's path.
  testing_support::TempDir dir;
  engine::Assets assets;
};

TEST_F(SpriteAssets, AWholeImageWithItsSidecar) {
  png("Animals/3/face.png", 32, 16);
  dir.write("Animals/3/face.sprite.json",
            R"({"pivot": [0, 0], "pixelsPerUnit": 2, "border": [1, 2, 3, 4]})");
  Sprite* s = assets.load<Sprite>("Animals/3/face");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rect(), (engine::PixelRect{0, 0, 32, 16}));
  EXPECT_EQ(s->pivot(), (engine::Vector2{0, 0}));
  // Size is pixels divided by pixelsPerUnit: 32 / 2 = 16 wide and 16 / 2 = 8 high.
  EXPECT_EQ(s->size(), (engine::Vector2{16, 8}));
  EXPECT_EQ(s->border().top, 4);
  // The clear texel was written at row 0 from the top, which in a 16-row image is row 15 from the
  // bottom.
  EXPECT_EQ(s->alphaAt(0, 15), 0) << "alpha is read from the bottom-left";
  EXPECT_EQ(s->alphaAt(0, 0), 255);
  EXPECT_FALSE(s->opaque());
  EXPECT_EQ(s->path(), "Animals/3/face");
  EXPECT_EQ(assets.load<Sprite>("Animals/3/face"), s) << "loaded once";
}

TEST_F(SpriteAssets, ASidecarNumberBeyondTheFloatRangeIsRefused) {
  png("Big/face.png", 8, 8);
  // 1e39 is a valid JSON number and fits a double, but the largest float is about 3.4e38. Each
  // text puts it in a different setting.
  for (const char* text : {R"({"pixelsPerUnit": 1e39})", R"({"pivot": [1e39, 0]})",
                           R"({"border": [0, 0, 1e39, 0]})"}) {
    dir.write("Big/face.sprite.json", text);
    engine::Assets fresh(dir.path());  // the last failure is remembered per path
    std::string why;
    EXPECT_FALSE(fresh.load<Sprite>("Big/face", &why)) << text;
    // The reason has to name the sidecar, since the image itself is fine.
    EXPECT_NE(why.find("face.sprite.json"), std::string::npos) << why;
  }
}

TEST_F(SpriteAssets, FramesOfASheetByName) {
  png("Sheets/Hero.png", 64, 32);
  // Cells of 16 in a 64-pixel-wide image make four columns, so walk_5 is column 1 of row 1, at
  // (16, 16). The count stops the names at walk_5 although eight cells would fit.
  dir.write("Sheets/Hero.sheet.json", R"({
    "pivot": [0.5, 0],
    "grid": {"cell": [16, 16], "count": 6, "name": "walk_{0}"},
    "frames": [{"name": "banner", "rect": [32, 16, 32, 16], "pivot": [0, 1]}]
  })");
  Sprite* w5 = assets.load<Sprite>("Sheets/Hero#walk_5");
  ASSERT_TRUE(w5);
  EXPECT_EQ(w5->rect(), (engine::PixelRect{16, 16, 16, 16}));
  // Grid frames take the sheet's pivot; the banner frame gives its own.
  EXPECT_EQ(w5->pivot(), (engine::Vector2{0.5f, 0}));
  Sprite* banner = assets.load<Sprite>("Sheets/Hero#banner");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->rect().w, 32);
  EXPECT_EQ(banner->image(), w5->image()) << "frames share the sheet's image";
  std::string why;
  EXPECT_FALSE(assets.load<Sprite>("Sheets/Hero#walk_6", &why));
  EXPECT_NE(why.find("no frame \"walk_6\""), std::string::npos) << why;
}

// The art made at build time lives in a second folder: a sheet there finds its image beside it,
// and an asset in the first folder wins over the same path in the second.
TEST_F(SpriteAssets, LaterFoldersAreSearchedAfterTheFirst) {
  testing_support::TempDir made;
  std::filesystem::create_directories(made.path() / "Sheets");
  auto img = engine::ImageData::create(32, 16, {1, 2, 3, 255});
  ASSERT_TRUE(engine::saveImagePng(*img, made.path() / "Sheets/Tiles.png", nullptr));
  // No image is named here, so the sheet has to find Tiles.png by its own base name in the second
  // folder.
  made.write("Sheets/Tiles.sheet.json", R"({"grid": {"cell": [16, 16], "count": 2, "name": "t{0}"}})");
  ASSERT_TRUE(engine::saveImagePng(*img, made.path() / "face.png", nullptr));
  // The two copies of face.png differ in width, 8 here and 32 in the second folder, so the width
  // tells which one was loaded.
  png("face.png", 8, 8);
  assets.addRoot(made.path());

  Sprite* t1 = assets.load<Sprite>("Sheets/Tiles#t1");
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->rect(), (engine::PixelRect{16, 0, 16, 16}));
  ASSERT_TRUE(assets.load<Sprite>("face"));
  EXPECT_EQ(assets.load<Sprite>("face")->rect().w, 8) << "the first folder's copy wins";

  std::string why;
  // A path found nowhere has to list both searched folders in its reason.
  EXPECT_FALSE(assets.resolve("nothing", {".png"}, &why));
  EXPECT_NE(why.find(dir.path().string()), std::string::npos) << why;
  EXPECT_NE(why.find(made.path().string()), std::string::npos) << why;
}

TEST_F(SpriteAssets, BadSheetsSayWhereTheyAreWrong) {
  png("Sheets/Base.png", 32, 32);
  // The limits follow from the 32×32 base image. Cells of 8 give 16 cells, numbered 0 to 15, so a
  // count of 17 fails at cell 16. A spacing of -8 makes the step from cell to cell zero.
  // 2147483640 + 16 passes the largest int, and 4294967297 is 2^32 + 1, which would become 1 if
  // cut to 32 bits.
  struct Case {
    const char* name;
    const char* text;
    const char* where;
  } cases[] = {
      {"Malformed", R"({"grid": )", "malformed JSON"},
      {"HugeNumber", R"({"image": "Base.png", "grid": {"cell": [-88E888888888, 8]}})", "number overflow"},
      {"NoFrames", R"({"image": "Base.png"})", "no frames"},
      {"Outside", R"({"image": "Base.png", "frames": [{"name": "a", "rect": [16, 16, 32, 8]}]})",
       "frames[0].rect"},
      {"Twice",
       R"({"image": "Base.png", "frames": [{"name": "a", "rect": [0, 0, 8, 8]}, {"name": "a", "rect": [8, 0, 8, 8]}]})",
       "frames[1].name"},
      {"UnknownKey", R"({"image": "Base.png", "grid": {"cell": [8, 8], "rows": 2}})", "grid.rows"},
      {"Escape", R"({"image": "../Secret.png", "grid": {"cell": [8, 8]}})", "plain file name"},
      {"NoImage", R"({"image": "Gone.png", "grid": {"cell": [8, 8]}})", "Gone.png"},
      {"GridTooBig", R"({"image": "Base.png", "grid": {"cell": [8, 8], "count": 17}})", "cell 16"},
      {"SpacingCancelsTheCell", R"({"image": "Base.png", "grid": {"cell": [8, 8], "spacing": [-8, 0]}})",
       "grid.spacing"},
      {"FractionalCell", R"({"image": "Base.png", "grid": {"cell": [8.5, 8]}})", "grid.cell"},
      {"RectNearTheIntLimit",
       R"({"image": "Base.png", "frames": [{"name": "a", "rect": [2147483640, 0, 16, 16]}]})",
       "frames[0].rect"},
      {"HugeColumns", R"({"image": "Base.png", "grid": {"cell": [8, 8], "columns": 4294967297}})",
       "grid.columns"},
      // Beyond the float range: these read as infinity.
      {"HugePixelsPerUnit", R"({"image": "Base.png", "pixelsPerUnit": 1e39, "grid": {"cell": [8, 8]}})",
       "pixelsPerUnit"},
      {"HugePivot", R"({"image": "Base.png", "pivot": [0.5, -1e39], "grid": {"cell": [8, 8]}})", "pivot"},
      {"HugeBorder",
       R"({"image": "Base.png", "frames": [{"name": "a", "rect": [0, 0, 8, 8], "border": [0, 0, 0, 1e39]}]})",
       "frames[0].border"},
  };
  for (const Case& c : cases) {
    // Each case has its own file name, so a failure remembered for one path can't answer for
    // another.
    dir.write(std::string("Sheets/") + c.name + ".sheet.json", c.text);
    std::string why;
    EXPECT_FALSE(assets.load<SpriteSheet>(std::string("Sheets/") + c.name, &why)) << c.name;
    EXPECT_NE(why.find(c.where), std::string::npos) << c.name << ": " << why;
  }
}

TEST_F(SpriteAssets, MissingBrokenAndHostileImagesAreRefused) {
  dir.write("Broken.png", "this is not a picture");
  // A well-formed PNG header that claims 100000 × 100000 pixels.
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
  dir.write("Huge.png", header + std::string(64, '\0'));
  // Other formats would be decoded whole before any size check: a GIF and a BMP claiming
  // 65535² and 30000² pixels, under a .png name.
  dir.write("Gif.png", std::string("GIF89a\xff\xff\xff\xff\x80\0\0", 13) + std::string(32, '\0'));
  // The length is passed explicitly because the bytes contain zeros, at which a plain C string
  // would end.
  std::string bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x30\x75\0\0\x30\x75\0\0\x01\0\x18\0", 30);
  dir.write("Bmp.png", bmp + std::string(32, '\0'));
  // The last two paths are refused for their form, climbing out with ".." or starting at the root,
  // and the others for what is or isn't in the folder.
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {
      {"Nowhere", "not found"},
      {"Broken", "cannot decode"},
      {"Huge", "more than the 16384 allowed"},
      {"Gif", "not a PNG file"},
      {"Bmp", "not a PNG file"},
      {"../outside", "\"..\""},
      {"/etc/passwd", "absolute"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(assets.load<Sprite>(c.path, &why)) << c.path;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
  }
}

TEST_F(SpriteAssets, APlaceholderStandsInForAMissingImage) {
  // Unlike a load as Sprite, which gives null for a missing image, this one returns an object that
  // carries the reason in problem().
  auto* p = assets.load<engine::PlaceholderSprite>("Nowhere/pic");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->isPlaceholder());
  EXPECT_EQ(p->path(), "Nowhere/pic") << "the dump still names what was asked for";
  EXPECT_NE(p->problem().find("not found"), std::string::npos);
  EXPECT_TRUE(p->opaque());
}

}  // namespace
