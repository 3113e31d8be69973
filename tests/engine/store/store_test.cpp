// The preference store: typed values, flushes, atomicity under kill -9, damaged files.

#include "engine/store/preference_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "engine/store/data_folder.hpp"
#include "store_save.hpp"
#include "kill_midway.hpp"
#include "world_fixture.hpp"

extern char** environ;

namespace {

using engine::PreferenceStore;
using testing_support::TempDir;

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and its own
// log capture. Messages stay off the console but can still be checked through the capture.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { engine::Log::setConsoleEnabled(false); }
  ~StoreTest() override { engine::Log::setConsoleEnabled(true); }
  TempDir dir;
  engine::LogCapture log;
};

TEST_F(StoreTest, ValuesRoundTripByTypeThroughAFlush) {
  {
    // The inner scope destroys this store before the second one opens, so the values read below
    // can only have come from the file.
    PreferenceStore store(dir.path());
    store.setInt("ST", 12);
    // The smallest int, written as a subtraction because 2147483648 on its own does not fit an
    // int.
    store.setInt("neg", -2147483647 - 1);
    store.setFloat("sev", 0.25f);
    store.setFloat("PSPX", -1234.5f);
    store.setString("BL0", "message1");
    store.setString("utf8", "こんにちは ¡ñ¿");
    // The explicit length keeps the bytes after the NUL; built from the bare literal, the string
    // would be just "a".
    store.setString("nul", std::string("a\0b", 3));
    store.setString("", "empty key");
    store.setInt("gone", 1);
    // Set and deleted within one unflushed batch, so the key must not turn up in the file.
    store.deleteKey("gone");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.pendingChanges(), 0u);
  }
  PreferenceStore again(dir.path());
  EXPECT_EQ(again.getInt("ST"), 12);
  EXPECT_EQ(again.getInt("neg"), -2147483647 - 1);
  EXPECT_FLOAT_EQ(again.getFloat("sev"), 0.25f);
  EXPECT_FLOAT_EQ(again.getFloat("PSPX"), -1234.5f);
  EXPECT_EQ(again.getString("BL0"), "message1");
  EXPECT_EQ(again.getString("utf8"), "こんにちは ¡ñ¿");
  EXPECT_EQ(again.getString("nul"), std::string("a\0b", 3));
  EXPECT_EQ(again.getString(""), "empty key");
  EXPECT_FALSE(again.hasKey("gone"));
  EXPECT_TRUE(again.hasKey("ST"));
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(StoreTest, AValueOfAnotherTypeReadsAsTheCallersDefault) {
  PreferenceStore store(dir.path());
  store.setInt("i", 3);
  store.setFloat("f", 1.5f);
  store.setString("s", "7");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Each row gives the results of reading one key as all three types; -1 and "d" are the defaults
  // passed in. Nothing is converted: the text "7" read as an int gives -1, and the int 3 read as a
  // float gives -1 as well.
  const Case cases[] = {
      {"i", 3, -1, "d"},
      {"f", -1, 1.5f, "d"},
      {"s", -1, -1, "7"},
      {"missing", -1, -1, "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.getInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(store.getFloat(c.key, -1), c.asFloat) << c.key;
    EXPECT_EQ(store.getString(c.key, "d"), c.asString) << c.key;
  }
  // NaN cannot be stored; the old value stays and the refusal is logged.
  store.setFloat("f", NAN);
  EXPECT_EQ(store.getFloat("f"), 1.5f);
  // Exactly one entry also shows that the mismatched reads above logged nothing. It is an ASSERT
  // because the next line indexes the first entry.
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].text, "preference store: \"f\" not set, NaN is not a storable value");
  store.setFloat("inf", INFINITY);
  // Overwriting with another type replaces the value.
  store.setString("i", "now text");
  EXPECT_EQ(store.getInt("i", -1), -1);
  EXPECT_TRUE(store.flush());
  PreferenceStore again(dir.path());
  EXPECT_EQ(again.getString("i"), "now text");
  // Unlike NaN, infinity is accepted and survives the file.
  EXPECT_EQ(again.getFloat("inf"), INFINITY);
}

TEST_F(StoreTest, NothingReachesTheFileBeforeAFlush) {
  PreferenceStore store(dir.path());
  store.setInt("a", 1);
  EXPECT_TRUE(store.flush());
  store.setInt("a", 2);
  store.setInt("b", 3);
  EXPECT_EQ(store.pendingChanges(), 2u);
  {
    // Opened while the first store still holds its two changes, this one sees only what the
    // earlier flush wrote.
    PreferenceStore other(dir.path());
    EXPECT_EQ(other.getInt("a"), 1);
    EXPECT_FALSE(other.hasKey("b"));
  }
  // Clears both the flushed "a" and the still pending "b"; "c", set afterwards, must survive the
  // same flush. The size of 1 at the end covers "b" too.
  store.deleteAll();
  store.setInt("c", 4);
  EXPECT_TRUE(store.flush());
  PreferenceStore after(dir.path());
  EXPECT_FALSE(after.hasKey("a"));
  EXPECT_EQ(after.getInt("c"), 4);
  EXPECT_EQ(after.size(), 1u);
}

// Returns void because ASSERT_EQ leaves the function with a bare return. A failure to open
// therefore ends only this helper, not the test that called it.
void makeDatabase(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(StoreTest, AFileThatIsNoDatabaseIsMovedAsideAndAFreshStoreStarts) {
  const std::string garbage = "this is not a database, it is a shopping list\n";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  // The first two files are not valid databases; the last two open perfectly well in SQLite but do
  // not hold the store's table. Being openable is therefore not enough for a file to be accepted.
  const Case cases[] = {
      {"text", [&](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << garbage; }},
      {"truncated header",
       [&](const std::filesystem::path& f) {
         // The length of 16 keeps the closing NUL of SQLite's signature. A check of the signature
         // alone would pass this file, as the damage only begins after it.
         std::string head("SQLite format 3\0", 16);
         std::ofstream(f, std::ios::binary) << head << std::string(200, '\x7f');
       }},
      {"a table of that name with other columns",
       [&](const std::filesystem::path& f) { makeDatabase(f, "CREATE TABLE preferences (id INTEGER)"); }},
      {"another program's database",
       [&](const std::filesystem::path& f) {
         makeDatabase(f, "CREATE TABLE orders (id INTEGER, item TEXT); INSERT INTO orders VALUES (1, 'tea')");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    auto file = folder.path() / PreferenceStore::kFileName;
    c.damage(file);
    std::ifstream before(file, std::ios::binary);
    // Read before the store is opened, since opening it moves the file away.
    std::string original((std::istreambuf_iterator<char>(before)), {});
    // Cleared for each case so that the count of one below refers to this store alone.
    log.clear();

    PreferenceStore store(folder.path());
    ASSERT_TRUE(store.movedAside());
    EXPECT_NE(store.movedAside()->filename().string().find("preferences.sqlite3.unreadable-"), std::string::npos);
    std::ifstream kept(*store.movedAside(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), original) << "the old file is kept as it was";
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.entries()[0].text.find("was not a readable database"), std::string::npos) << log.entries()[0].text;
    EXPECT_NE(log.entries()[0].text.find("moved it to"), std::string::npos);

    store.setInt("fresh", 1);
    EXPECT_TRUE(store.flush());
    // A second store on the same folder shows that the replacement file sits at the usual path and
    // was really written.
    EXPECT_EQ(PreferenceStore(folder.path()).getInt("fresh"), 1);
  }
}

TEST_F(StoreTest, AnUnusableFolderKeepsValuesInMemoryAndFlushSaysSo) {
  // A regular file stands where a parent folder would be needed, so "sub" cannot be created
  // beneath it, whatever rights the test runs with.
  auto blocker = dir.write("file-not-folder", "x");
  PreferenceStore store(blocker / "sub");
  EXPECT_TRUE(store.file().empty());
  store.setInt("a", 1);
  EXPECT_EQ(store.getInt("a"), 1);
  EXPECT_FALSE(store.flush());
  EXPECT_GE(log.entries().size(), 2u);
}

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Copied at once, because setenv may invalidate the pointers getenv returned. The pointers are
  // afterwards only compared with null, which keeps an unset variable apart from an empty one.
  std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  setenv("XDG_DATA_HOME", "/data/x", 1);
  EXPECT_EQ(engine::userDataFolder(), std::filesystem::path("/data/x/pawparade"));
  // A relative path here is passed over, and the folder falls back to the one under HOME.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/pat", 1);
  EXPECT_EQ(engine::userDataFolder(), std::filesystem::path("/home/pat/.local/share/pawparade"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::userDataFolder(), std::filesystem::path("/home/pat/.local/share/pawparade"));
  // Needs no else branch, unlike HOME: the variable was already unset above.
  if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

// All runs share one folder, and the helper counts on from the generation it finds there. If the
// store holds 7 and the helper is killed while flushing 9, the next open must find all of 9 or all
// of 8, never some keys of each.
TEST_F(StoreTest, AFlushIsAllOrNothingWhenTheProcessIsKilledMidway) {
  // The fixed seed repeats the same choices of k and spin, though where the kill lands still
  // depends on timing.
  std::mt19937 random(20240305);
  int last = 0, keptOld = 0, keptNew = 0, midCommit = 0;
  const int runs = 100;
  for (int run = 0; run < runs; ++run) {
    int k = 1 + static_cast<int>(random() % 3);
    int spin = static_cast<int>(random() % 2000000);
    int underWay = testing_support::killMidway(PAWPARADE_STORE_HELPER, dir.path(), k, spin);
    // The helper's first flush is already one above the last surviving generation, so a number no
    // higher means that no flush began.
    ASSERT_GT(underWay, last) << "run " << run << ": the helper did not start or flush";
    auto journal = dir.path() / (std::string(PreferenceStore::kFileName) + "-journal");
    // Looked at before the store opens, because SQLite rolls a leftover journal back and removes
    // it when the database is next read.
    midCommit += std::filesystem::exists(journal);  // killed with the transaction open
    PreferenceStore store(dir.path());
    ASSERT_FALSE(store.movedAside()) << "run " << run << ": the kill damaged the file";
    // A mix reads as -1, which matches neither accepted value, as underWay is at least 1 here.
    int g = store_save::generationOf(store);
    ASSERT_TRUE(g == underWay || g == underWay - 1)
        << "run " << run << ": the store holds a mix (or generation " << g << "), the flush of " << underWay
        << " was under way";
    (g == underWay ? keptNew : keptOld)++;
    // What survived, not what was under way: after a rolled-back flush the helper writes that same
    // generation again.
    last = g;
  }
  // Reported but not asserted, since the split between old and new saves varies with the timing of
  // the kills.
  RecordProperty("killedBeforeCommit", keptOld);
  RecordProperty("killedAfterCommit", keptNew);
  RecordProperty("killedWithAJournal", midCommit);
  std::printf("kill -9 during a flush, %d runs: %d kept the old save, %d the new one; %d left a journal\n", runs,
              keptOld, keptNew, midCommit);
}

}  // namespace
