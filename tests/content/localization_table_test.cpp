// The shipped localization table: it reads cleanly, holds every key the code asks for in all
// three languages, and its texts fit the way the code shows them.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "masterdata/localization.hpp"

namespace {

using MasterData::LocalizationData::TextEntity;

const std::vector<TextEntity>& table() {
  static const std::vector<TextEntity> rows = [] {
    std::ifstream in(std::string(PAWPARADE_CONTENT_ASSETS) + "/MasterData/Localization.csv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<MasterData::TableProblem> problems;
    auto parsed = MasterData::ParseLocalizationTable(text.str(), problems);
    for (const auto& p : problems) ADD_FAILURE() << "line " << p.line << ": " << p.reason;
    return parsed;
  }();
  return rows;
}

const std::map<std::string, const TextEntity*>& byKey() {
  static const std::map<std::string, const TextEntity*> index = [] {
    std::map<std::string, const TextEntity*> m;
    for (const auto& row : table()) m.emplace(row.key, &row);
    return m;
  }();
  return index;
}

std::vector<std::string> range(const std::string& prefix, int first, int last) {
  std::vector<std::string> keys;
  for (int i = first; i <= last; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

// Keys the code names literally.
const std::vector<std::string> kLiteralKeys = {
    "button12", "button17", "button18", "button19", "button20", "button29", "button35", "button36", "button43",
    "button44", "button49", "button51", "button53", "button54", "button57", "button59", "button61", "button62",
    "button64", "button65", "dialog1", "dialog3", "dialog16", "dialog28", "battle1", "battle2", "battle3",
    "battle4", "battle6", "battle7", "battle8", "battle9", "battle10", "battle11", "battle12", "battle14",
    "battle15", "battle16", "battle17", "battle18", "battle19", "message1", "message2", "message300",
    "message301", "message302", "message1125", "message1126", "message1127", "message1128", "message1129",
    "message1165", "message1166", "message1167", "message1168", "message1169", "message1326", "message1327",
    "message1328", "message1329", "message1353", "message1354", "message1355", "message1356", "message1358",
    "message1359", "message1360", "message1361", "message1373", "message1374", "message1375", "message1376",
    "message1378", "message1379", "message1380", "message1381", "message1468", "message1494", "message1495",
    "message1497", "message1498", "message1500", "cook18", "title1", "button_continue", "button_newgame",
    "button_option", "language_jp", "language_en", "language_es"};

std::set<std::string> placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{[0-9]+\})");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder); it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

// True when the UTF-8 text holds a kana or a CJK ideograph.
bool hasJapanese(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    auto b0 = static_cast<unsigned char>(text[i]);
    if ((b0 & 0xF0) != 0xE0) continue;
    unsigned cp = (b0 & 0x0F) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6 |
                  (static_cast<unsigned char>(text[i + 2]) & 0x3F);
    if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF)) return true;
  }
  return false;
}

TEST(LocalizationTable, HoldsEveryKeyTheCodeAsksFor) {
  struct Family {
    const char* name;
    std::vector<std::string> keys;
  };
  const std::vector<Family> families = {
      {"item names", range("item", 0, 47)},
      {"animal names", range("animal", 0, 100)},
      {"animal battle lines", range("battleAnimal", 1, 100)},
      {"flag names", range("frag", 1, 199)},
      {"literal keys", kLiteralKeys},
  };
  for (const auto& f : families) {
    std::vector<std::string> missing;
    for (const auto& k : f.keys) {
      if (!byKey().count(k)) missing.push_back(k);
    }
    EXPECT_TRUE(missing.empty()) << f.name << ": " << missing.size() << " missing, first " << missing.front();
  }
}

TEST(LocalizationTable, EveryCellIsWrittenAndPlaceholdersMatch) {
  ASSERT_GT(table().size(), 500u);
  for (const auto& row : table()) {
    EXPECT_FALSE(row.jp.empty()) << row.key << " has no Japanese";
    EXPECT_FALSE(row.en.empty()) << row.key << " has no English";
    EXPECT_FALSE(row.es.empty()) << row.key << " has no Spanish";
    EXPECT_EQ(placeholders(row.jp), placeholders(row.en)) << row.key << ": placeholders differ between jp and en";
    EXPECT_EQ(placeholders(row.jp), placeholders(row.es)) << row.key << ": placeholders differ between jp and es";
    // The language panel names each language in its own script; every other Japanese text is Japanese.
    if (row.key != "language_en" && row.key != "language_es") {
      EXPECT_TRUE(hasJapanese(row.jp)) << row.key << ": the jp text \"" << row.jp << "\" has no Japanese in it";
    }
  }
}

TEST(LocalizationTable, TextsFilledByTheCodeCarryThePlaceholder) {
  // Texts the code formats lose their value without "{0}"; texts shown as they are would show it.
  struct Case {
    std::vector<std::string> keys;
    bool formatted;
  };
  std::vector<std::string> formatted = range("battleAnimal", 1, 100);
  for (const char* k : {"battle7", "battle8", "battle9", "battle10", "battle11", "battle12", "message1", "message2",
                        "cook18"}) {
    formatted.push_back(k);
  }
  const std::vector<Case> cases = {
      {formatted, true},
      {{"battle1", "battle2", "battle3", "battle4", "battle6", "battle14", "battle15", "battle16", "battle17",
        "battle18", "battle19", "button51", "button64", "button65", "button12", "dialog28"},
       false},
  };
  for (const auto& c : cases) {
    for (const auto& k : c.keys) {
      auto it = byKey().find(k);
      if (it == byKey().end()) continue;  // reported by HoldsEveryKeyTheCodeAsksFor
      bool has = placeholders(it->second->en).count("{0}") > 0;
      EXPECT_EQ(has, c.formatted) << k << (c.formatted ? " needs" : " must not have") << " a {0}: \"" << it->second->en
                                  << "\"";
    }
  }
}

TEST(LocalizationTable, NamesAreDistinctInEachLanguage) {
  for (const auto& keys : {range("animal", 0, 100), range("item", 0, 47)}) {
    for (auto column : {&TextEntity::jp, &TextEntity::en, &TextEntity::es}) {
      std::map<std::string, std::string> seen;
      for (const auto& k : keys) {
        auto it = byKey().find(k);
        if (it == byKey().end()) continue;
        auto [at, fresh] = seen.emplace(it->second->*column, k);
        EXPECT_TRUE(fresh) << k << " and " << at->second << " share the name \"" << at->first << "\"";
      }
    }
  }
}

}  // namespace
