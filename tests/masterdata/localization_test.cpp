// The localization table: parsing the CSV file, its bad rows, and looking texts up by language.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "masterdata/text_format.hpp"
#include "world_fixture.hpp"

using MasterData::ParseLocalizationTable;
using MasterData::TableProblem;
using testing::HasSubstr;

namespace {

// Keeps row order and repeats, so one ElementsAre check covers which rows survived and in what
// order.
std::vector<std::string> keysOf(const std::vector<MasterData::LocalizationData::TextEntity>& rows) {
  std::vector<std::string> keys;
  for (auto& r : rows) keys.push_back(r.key);
  return keys;
}

TEST(LocalizationTable, QuotedFieldsHoldCommasQuotesAndLineBreaks) {
  std::vector<TableProblem> problems;
  // The input opens with a UTF-8 byte order mark, which must not become part of the first column's
  // name, or "key" would not be found. It also mixes CRLF and LF, holds a blank line that gives
  // neither a row nor a problem, and ends without a line break.
  auto rows = ParseLocalizationTable(
      "\xEF\xBB\xBFkey,jp,en,es\r\n"
      "message1,こんにちは,\"Hello, friend\",\"¡Hola, \"\"amigo\"\"!\"\r\n"
      "message2,\"一行目\n二行目\",\"Line one\nLine two\",\"\"\n"
      "\n"
      "button1,はい,Yes,Sí",
      problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].en, "Hello, friend");
  // A doubled quote inside a quoted field stands for one quote character.
  EXPECT_EQ(rows[0].es, "¡Hola, \"amigo\"!");
  EXPECT_EQ(rows[1].jp, "一行目\n二行目");
  EXPECT_EQ(rows[1].es, "");
  EXPECT_EQ(rows[2].key, "button1");
  EXPECT_EQ(rows[2].es, "Sí");
}

TEST(LocalizationTable, ColumnsMayComeInAnyOrder) {
  std::vector<TableProblem> problems;
  // Columns are found by their header names: "b1" is the second field here but still becomes the
  // key. The extra "note" column is ignored without a problem.
  auto rows = ParseLocalizationTable("en,key,es,jp,note\nYes,b1,Sí,はい,for translators\n", problems);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "b1");
  EXPECT_EQ(rows[0].jp, "はい");
  EXPECT_TRUE(problems.empty());
}

TEST(LocalizationTable, BadRowsAreSkippedWithTheirLineNumbers) {
  std::vector<TableProblem> problems;
  auto rows = ParseLocalizationTable(
      "key,jp,en,es\n"
      "a,あ,A,A\n"           // 2
      "short,た,Short\n"     // 3: a missing column
      ",か,K,K\n"            // 4: empty key
      "a,も,Again,Otra\n"    // 5: repeated key, the first row wins
      "bad\xff,x,y,z\n"      // 6: invalid UTF-8
      "q,x\"y,z,w\n"         // 7: a stray quote
      "ok,お,OK,OK\n"        // 8
      "open,\"never closed,x,y\n",  // 9: swallows the rest
      problems);
  EXPECT_THAT(keysOf(rows), testing::ElementsAre("a", "ok"));
  EXPECT_EQ(rows[0].en, "A");
  std::vector<int> lines;
  for (auto& p : problems) lines.push_back(p.line);
  EXPECT_THAT(lines, testing::ElementsAre(3, 4, 5, 6, 7, 9));
  EXPECT_THAT(problems[0].reason, HasSubstr("expected 4 fields, found 3"));
  EXPECT_THAT(problems[2].reason, HasSubstr("repeated (first on line 2)"));
  EXPECT_THAT(problems[3].reason, HasSubstr("invalid UTF-8"));
  EXPECT_THAT(problems[5].reason, HasSubstr("not closed"));
}

TEST(LocalizationTable, AHeaderWithoutTheFourColumnsGivesNoRows) {
  std::vector<TableProblem> problems;
  auto rows = ParseLocalizationTable("key,jp,en\na,あ,A\n", problems);
  EXPECT_TRUE(rows.empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 1);
  EXPECT_THAT(problems[0].reason, HasSubstr("no column \"es\""));
}

class LocalizationLookup : public testing_support::WorldFixture {
 protected:
  // Writes a small table and points the assets at it before a test body asks for the manager. The
  // "empty" row has a blank es field on purpose.
  LocalizationLookup() {
    dir.write("MasterData/Localization.csv", "key,jp,en,es\nmessage1,やあ,Hi,Hola\nempty,空,Empty,\n");
    world().assets().setRoot(dir.path());
  }
  testing_support::TempDir dir;
};

TEST_F(LocalizationLookup, TheLanguageChoosesTheColumn) {
  auto* game = Game::GameManager::GetInstance();
  auto* master = MasterData::MasterDataManager::GetInstance();
  ASSERT_TRUE(master->Localization);
  // 1 picks jp and 3 picks es. 0, 2 and the out-of-range 7 all give the English text.
  const std::pair<int, const char*> cases[] = {{0, "Hi"}, {1, "やあ"}, {2, "Hi"}, {3, "Hola"}, {7, "Hi"}};
  for (auto [language, text] : cases) {
    game->language = language;
    EXPECT_EQ(MasterData::GetText("message1"), text) << language;
  }
  game->language = 3;
  // Cleared so that the emptiness check below sees only what this one lookup logs. The blank
  // Spanish field stays blank although the row has English text.
  log().clear();
  EXPECT_EQ(MasterData::GetText("empty"), "");  // the key exists: no error
  EXPECT_TRUE(log().entries().empty());
  // An unknown key also returns an empty string, so only the logged error tells it from a blank
  // text.
  EXPECT_EQ(MasterData::GetText("message99"), "");
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "message99はマスターデータにありません"));
}

TEST_F(LocalizationLookup, AMissingTableAnswersEmptyForEveryKey) {
  world().assets().setRoot(dir.path() / "nowhere");
  auto* master = MasterData::MasterDataManager::GetInstance();
  // The table object is set even when its file cannot be found, and each lookup then behaves as
  // for an unknown key.
  ASSERT_TRUE(master->Localization);
  EXPECT_EQ(MasterData::GetText("message1"), "");
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "message1はマスターデータにありません"));
}

TEST_F(LocalizationLookup, ASecondManagerRemovesOnlyItsComponent) {
  auto* first = MasterData::MasterDataManager::GetInstance();
  engine::GameObject* other = world().createObject("Other");
  other->addComponent<MasterData::MasterDataManager>();
  // After one step the extra component is gone, while its game object and the first instance
  // remain.
  step();
  EXPECT_EQ(MasterData::MasterDataManager::GetInstance(), first);
  EXPECT_NE(world().findObject("Other"), nullptr);
  EXPECT_EQ(other->getComponent<MasterData::MasterDataManager>(), nullptr);
}

TEST(TextFormat, FillsNumberedPlaceholdersAndLeavesOtherBraces) {
  EXPECT_EQ(MasterData::FormatText("{0} acorns", 3), "3 acorns");
  // The number is the argument's position: {1} takes "two" and {0} takes "ten", whatever their
  // order in the text.
  EXPECT_EQ(MasterData::FormatText("{1} of {0}", "ten", "two"), "two of ten");
  EXPECT_EQ(MasterData::FormatText("{0}{0}", "ab"), "abab");
  // With one argument only {0} is valid, so {2} stays as written, as do a name, empty braces and a
  // lone opening brace.
  EXPECT_EQ(MasterData::FormatText("{2} and {x} and {} and {", 1), "{2} and {x} and {} and {");
  // Twenty nines exceed a 64-bit integer, so the index must not wrap round to a valid argument.
  EXPECT_EQ(MasterData::FormatText("{99999999999999999999}", 1), "{99999999999999999999}");
  EXPECT_EQ(MasterData::FormatText("no value {0}"), "no value {0}");
}

}  // namespace
