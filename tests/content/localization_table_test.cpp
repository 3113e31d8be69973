// The shipped localization table: it reads cleanly, holds every key the code asks for in all
// three languages, and its texts fit the way the code shows them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "masterdata/localization.hpp"

namespace {

using MasterData::LocalizationData::TextEntity;

// The lambda initialises a function-local static, so the file is read and parsed once, on the
// first call. Any parse problems are therefore reported as failures of whichever test calls this
// first, and later tests get the same rows without the messages.
const std::vector<TextEntity>& table() {
  static const std::vector<TextEntity> rows = [] {
    // Binary mode hands the parser the file's bytes unchanged, with no line-ending translation on
    // Windows.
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

// The map stores pointers into the vector owned by table(), which stay valid because that vector
// is static and const. A change that makes table() return a fresh copy would leave them dangling.
const std::map<std::string, const TextEntity*>& byKey() {
  static const std::map<std::string, const TextEntity*> index = [] {
    std::map<std::string, const TextEntity*> m;
    // emplace keeps the first row when a key occurs twice, so lookups never see the later one.
    for (const auto& row : table()) m.emplace(row.key, &row);
    return m;
  }();
  return index;
}

// Both ends are included: range("item", 0, 47) gives 48 keys, "item0" to "item47". The numbers are
// not zero-padded.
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

// Returns a set, so order and repetition do not matter: "{1} {0} {0}" and "{0} {1}" compare equal,
// which lets a translation reorder its values. Only digits between braces count; "{name}" is
// ignored.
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
  // Adding 2 to i, rather than subtracting 2 from size(), avoids unsigned wrap-around on texts
  // shorter than two bytes and keeps the reads of i + 1 and i + 2 inside the string.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    auto b0 = static_cast<unsigned char>(text[i]);
    // Only three-byte sequences start with 1110 in the high bits. Continuation bytes start with
    // 10, so stepping one byte at a time cannot mistake the middle of a character for a start.
    if ((b0 & 0xF0) != 0xE0) continue;
    // Joins 4, 6 and 6 payload bits. For あ, bytes E3 81 82, that is 0x3000 | 0x40 | 0x02 = 0x3042,
    // inside the kana range tested next.
    unsigned cp = (b0 & 0x0F) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6 |
                  (static_cast<unsigned char>(text[i + 2]) & 0x3F);
    // Full-width punctuation such as U+FF08 lies outside both ranges, so a text made only of it
    // does not count as Japanese.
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
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(missing.empty()) << f.name << ": " << missing.size() << " missing, first " << missing.front();
  }
}

TEST(LocalizationTable, EveryCellIsWrittenAndPlaceholdersMatch) {
  // With no rows the loop below would pass without checking anything, so the test stops here if
  // the table is unexpectedly small.
  ASSERT_GT(table().size(), 500u);
  for (const auto& row : table()) {
    EXPECT_FALSE(row.jp.empty()) << row.key << " has no Japanese";
    EXPECT_FALSE(row.en.empty()) << row.key << " has no English";
    EXPECT_FALSE(row.es.empty()) << row.key << " has no Spanish";
    // Comparing jp with en and jp with es is enough: if both hold, en and es match too.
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
      // Looking at English alone suffices because EveryCellIsWrittenAndPlaceholdersMatch requires
      // the same placeholders in the other two columns.
      bool has = placeholders(it->second->en).count("{0}") > 0;
      EXPECT_EQ(has, c.formatted) << k << (c.formatted ? " needs" : " must not have") << " a {0}: \"" << it->second->en
                                  << "\"";
    }
  }
}

TEST(LocalizationTable, NamesAreDistinctInEachLanguage) {
  for (const auto& keys : {range("animal", 0, 100), range("item", 0, 47)}) {
    for (auto column : {&TextEntity::jp, &TextEntity::en, &TextEntity::es}) {
      // A new map for each key list and column limits the comparison: an animal may share a name
      // with an item, and a name may be spelled alike in English and Spanish.
      std::map<std::string, std::string> seen;
      for (const auto& k : keys) {
        auto it = byKey().find(k);
        if (it == byKey().end()) continue;
        // When the name is already taken, emplace inserts nothing and returns the earlier entry,
        // so at->second is the key that used it first.
        auto [at, fresh] = seen.emplace(it->second->*column, k);
        EXPECT_TRUE(fresh) << k << " and " << at->second << " share the name \"" << at->first << "\"";
      }
    }
  }
}

// Flags the content sets: a step's `onFrag` (talk ends, endings, switches), a touched object's
// `ID` (Map.TouchObjectController) and a recipe's `flag` (the cooking window sets it when cooked).
void collectSetFlags(const nlohmann::json& node, std::set<int>& flags) {
  if (node.is_array()) {
    for (const auto& item : node) collectSetFlags(item, flags);
    return;
  }
  // Strings, numbers and other scalars end the recursion here; the lookups below need an object.
  if (!node.is_object()) return;
  if (auto it = node.find("onFrag"); it != node.end() && it->is_number_integer() && it->get<int>() > 0)
    flags.insert(it->get<int>());
  if (node.value("type", "") == "Map.TouchObjectController" && node.contains("fields")) {
    const auto& fields = node["fields"];
    if (auto id = fields.find("ID"); id != fields.end() && id->is_number_integer() && id->get<int>() > 0)
      flags.insert(id->get<int>());
  }
  if (auto recipes = node.find("recipes"); recipes != node.end() && recipes->is_array())
    for (const auto& r : *recipes)
      if (r.is_object() && r.contains("flag") && r["flag"].is_number_integer()) flags.insert(r["flag"].get<int>());
  // Descending into every value is what reaches "onFrag" and "recipes", since both sit in a
  // component's "fields" object, nested under "components" and "children".
  for (const auto& [key, value] : node.items()) collectSetFlags(value, flags);
}

std::set<int> flagsSetByContent() {
  std::set<int> flags;
  const std::filesystem::path root(PAWPARADE_CONTENT_ASSETS);
  for (const auto& folder : {root / "Scenes", root / "Templates"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      // The third argument turns parse exceptions off, so a broken file comes back as a discarded
      // value, is reported below, and the remaining files are still read.
      const auto json = nlohmann::json::parse(in, nullptr, false, /*ignore_comments=*/true);
      if (json.is_discarded()) {
        ADD_FAILURE() << entry.path() << " does not parse";
        continue;
      }
      collectSetFlags(json, flags);
    }
  }
  return flags;
}

// All three columns must match exactly; a row with even one column changed does not read as
// unused.
bool readsUnused(const TextEntity& row) {
  return row.jp == "（みしよう）" && row.en == "(not used yet)" && row.es == "(sin usar)";
}

TEST(FlagTexts, TheCollectorFindsEachWayContentSetsAFlag) {
  struct Case {
    const char* json;
    std::set<int> flags;
  };
  const std::vector<Case> cases = {
      {R"({"children": [{"components": [{"type": "Events.EndEventController", "fields": {"onFrag": 87}}]}]})", {87}},
      {R"({"components": [{"type": "Map.TouchObjectController", "fields": {"ID": 59}}]})", {59}},
      {R"({"type": "Minigames.CookingWindow", "fields": {"recipes": [{"flag": 93}, {"flag": 94}, {"flag": 93}]}})",
       {93, 94}},
      // zero means "sets nothing"; an ID on another component is not a flag
      {R"({"components": [{"type": "Events.EndEventController", "fields": {"onFrag": 0}},
                          {"type": "Map.acornController", "fields": {"ID": 12}}]})",
       {}},
  };
  for (const auto& c : cases) {
    std::set<int> flags;
    // Flags gather in a set, so the recipe case with 93, 94 and 93 again yields {93, 94}.
    collectSetFlags(nlohmann::json::parse(c.json), flags);
    EXPECT_EQ(flags, c.flags) << c.json;
  }
}

// A flag's text in the flag list and the fortunes says what it means once content sets it, and
// "(not used yet)" until then: a text for an event that does not exist sends the player looking.
TEST(FlagTexts, SayTheirMeaningExactlyWhenContentSetsTheFlag) {
  const std::set<int> set = flagsSetByContent();
  // Stops early when known flags were not collected; otherwise the loop would demand the unused
  // text for flags that content does set.
  ASSERT_TRUE(set.count(108) && set.count(93) && set.count(106)) << "the ending's and the recipes' flags were not found";
  for (int n = 1; n <= 190; ++n) {
    const std::string key = "frag" + std::to_string(n);
    auto it = byKey().find(key);
    if (it == byKey().end()) {
      ADD_FAILURE() << key << " is missing";
      continue;
    }
    // The rule is checked in both directions: 93, which the assertion above requires in the set,
    // must not read unused, while a number absent from the set must.
    if (set.count(n))
      EXPECT_FALSE(readsUnused(*it->second)) << key << ": content sets flag " << n << " but its text reads unused";
    else
      EXPECT_TRUE(readsUnused(*it->second))
          << key << ": nothing sets flag " << n << " yet its text reads \"" << it->second->en << "\"";
  }
}

}  // namespace
