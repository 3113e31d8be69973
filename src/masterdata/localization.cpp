/*
 * Reads the text table from CSV and looks texts up by key and language. ParseLocalizationTable
 * pulls records from CsvReader, finds the columns by their header names and returns the good rows,
 * while each rejected row adds an entry to the problem list. Initialize then builds one map per
 * language from Text, and GetText reads only those maps, so Initialize has to run again after Text
 * changes.
 */
#include "masterdata/localization.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "engine/core/log.hpp"
#include "game/game_manager.hpp"

namespace MasterData {
namespace {

// The lead byte gives the number of continuation bytes, each of which adds six bits: E3 81 82
// gives 0x3000 + 0x40 + 0x02 = U+3042. A sequence cut off by the end of the string is invalid.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return false;
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the count of extra bytes, so C0 80, which decodes to 0, fails against
    // 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

struct Record {
  // The line the record starts on; quoted line breaks can make it span several.
  int line = 0;
  std::vector<std::string> fields;
  std::string problem;  // set when the record is malformed
};

// A CSV reader: fields separated by commas, records by line breaks (LF or CRLF); a field in
// double quotes may hold commas, line breaks and doubled quotes.
class CsvReader {
 public:
  // Only a view is kept, so the text must outlive the reader.
  explicit CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark from some editors
  }

  [[nodiscard]] bool atEnd() const { return pos_ >= text_.size(); }
  // False once the rest of the file cannot be read (an unclosed quote).
  bool next(Record& r) {
    r = Record{};
    r.line = line_;
    if (atEnd()) return false;
    for (;;) {
      std::string field;
      if (peek() == '"') {
        ++pos_;
        for (;;) {
          if (atEnd()) {
            // Returned as a record so the caller can report it; the text is used up, and the next
            // call gives false.
            r.problem = "a quoted field is not closed";
            return true;
          }
          char c = text_[pos_++];
          if (c == '"') {
            // A doubled quote stands for one: "say ""hi""" reads as say "hi".
            if (peek() == '"') {
              field += '"';
              ++pos_;
              continue;
            }
            break;
          }
          // Breaks inside quotes count too, or the line numbers of later problems would be too
          // low.
          if (c == '\n') ++line_;
          field += c;
        }
        if (!atEnd() && peek() != ',' && peek() != '\n' && peek() != '\r') {
          r.problem = "text after a closing quote";
          // Reading picks up again after the next line feed, so one bad row does not spoil those
          // behind it.
          skipLine();
          return true;
        }
      } else {
        while (!atEnd() && peek() != ',' && peek() != '\n' && peek() != '\r') {
          // The rest of the record is still read, which leaves the reader at the start of the next
          // one.
          if (peek() == '"' && r.problem.empty()) r.problem = "a quote inside an unquoted field";
          field += text_[pos_++];
        }
      }
      r.fields.push_back(std::move(field));
      if (atEnd()) return true;
      char c = text_[pos_++];
      // A comma at the very end of the text still yields a last, empty field.
      if (c == ',') continue;
      if (c == '\r' && peek() == '\n') ++pos_;
      ++line_;
      return true;
    }
  }

 private:
  // Gives '\0' at the end, so looking ahead needs no bounds check.
  [[nodiscard]] char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void skipLine() {
    while (!atEnd() && text_[pos_] != '\n') ++pos_;
    if (!atEnd()) {
      ++pos_;
      ++line_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::vector<LocalizationData::TextEntity> ParseLocalizationTable(std::string_view text,
                                                                 std::vector<TableProblem>& problems) {
  std::vector<LocalizationData::TextEntity> rows;
  CsvReader reader(text);
  Record header;
  // Without a usable header no column can be placed, so the result is empty and holds a single
  // problem.
  if (!reader.next(header) || !header.problem.empty()) {
    problems.push_back({header.line, header.problem.empty() ? "the table is empty" : header.problem});
    return rows;
  }
  static constexpr std::array<const char*, 4> kColumns = {"key", "jp", "en", "es"};
  std::array<std::size_t, 4> column{};
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    auto it = std::find(header.fields.begin(), header.fields.end(), kColumns[c]);
    if (it == header.fields.end()) {
      problems.push_back({header.line, std::string("the header has no column \"") + kColumns[c] +
                                           "\" (it must name key, jp, en and es)"});
      return rows;
    }
    // Columns may come in any order and others may stand between them: the header
    // key,en,note,jp,es gives 0, 3, 1, 4.
    column[c] = static_cast<std::size_t>(it - header.fields.begin());
  }
  std::map<std::string, int> firstLine;
  Record r;
  while (reader.next(r)) {
    if (r.fields.size() == 1 && r.fields[0].empty() && r.problem.empty()) continue;  // blank line
    auto skip = [&](std::string why) { problems.push_back({r.line, std::move(why) + "; the row is skipped"}); };
    if (!r.problem.empty()) {
      skip(r.problem);
      // The open quote has swallowed the rest of the text. The comparison relies on the exact
      // wording CsvReader sets.
      if (r.problem == "a quoted field is not closed") break;
      continue;
    }
    // Extra columns count as well: each row needs as many fields as the header.
    if (r.fields.size() != header.fields.size()) {
      skip("expected " + std::to_string(header.fields.size()) + " fields, found " + std::to_string(r.fields.size()));
      continue;
    }
    bool utf8 = std::all_of(r.fields.begin(), r.fields.end(), [](const std::string& f) { return validUtf8(f); });
    if (!utf8) {
      skip("invalid UTF-8");
      continue;
    }
    LocalizationData::TextEntity e{r.fields[column[0]], r.fields[column[1]], r.fields[column[2]], r.fields[column[3]]};
    if (e.key.empty()) {
      skip("the key is empty");
      continue;
    }
    // The first row with a key wins. Only rows that passed the checks above are recorded, so a
    // rejected row does not reserve its key.
    if (auto [it, fresh] = firstLine.emplace(e.key, r.line); !fresh) {
      skip("the key \"" + e.key + "\" is repeated (first on line " + std::to_string(it->second) + ")");
      continue;
    }
    rows.push_back(std::move(e));
  }
  return rows;
}

void Localization::Initialize() {
  localizations.clear();
  localizations_En.clear();
  localizations_Es.clear();
  for (const auto& row : Text) localizations.emplace(row.key, row.jp);
  for (const auto& row : Text) localizations_En.emplace(row.key, row.en);
  for (const auto& row : Text) localizations_Es.emplace(row.key, row.es);
}

std::string Localization::GetText(const std::string& key) const {
  Game::GameManager* game = Game::GameManager::GetInstance();
  // Without a game manager the language is 0, which reads as English below.
  return GetText(key, game ? game->language : 0);
}

std::string Localization::GetText(const std::string& key, int language) const {
  // The Japanese map decides whether a key exists, whatever language is asked for.
  auto jp = localizations.find(key);
  if (jp == localizations.end()) {
    engine::Log::error(key + "はマスターデータにありません");
    return "";
  }
  if (language == 1) return jp->second;
  // Any value but 1 and 3 gives English, including the 0 that LanguageButton stores while its
  // panel is open.
  const auto& map = language == 3 ? localizations_Es : localizations_En;
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

}  // namespace MasterData
