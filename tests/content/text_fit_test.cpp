// Every text of the table laid out in the label that shows it, with the game's own fonts and line
// breaking (engine::TextMeasurer, the text renderer's layout): a message page that needs more
// lines than the message window holds, a button or label text wider than its box, or a character
// no font of the game can draw is a fault the player would see.
//
// Which key is shown where (docs/localization.md keeps the same list):
//   - message pages, in the text label of the message window that the scenes' MessageWindowManager
//     opens: the pages of every message, item and water step in the scenes ("{0}" filled as the
//     step fills it), "message2" with every item name (the item step), and every flag name
//     "frag1" … "frag190" (the fortune step shows one as its page);
//   - answers, in each of the choice window's four answer labels: the choice keys of the scenes'
//     message steps;
//   - the on-screen select button's label in every scene: the event selectors' prompts and the
//     labels the game sets ("button17", "button35", "button36", "button43", "button53",
//     "button54", "button57", "button62"); the attack button's label: "button18", "button20",
//     "button29", "button49" and "button51" followed by ":99" (the water count);
//   - labels that show their own text key (MasterData.LocalizationText) in scenes and templates:
//     in that label (the title screen's buttons, the example scene's title);
//   - every other key (names, dialog, battle and mini-game texts whose windows are not built
//     yet) is checked for undrawable characters only, as every text is.
// Boxes are read from the content at test time, never copied here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/scene_builder.hpp"
#include "engine/render/ui/rect_transform.hpp"
#include "engine/render/ui/text.hpp"
#include "events/event_selector.hpp"
#include "events/message_events.hpp"
#include "input/on_screen_buttons.hpp"
#include "masterdata/localization.hpp"
#include "masterdata/localization_text.hpp"
#include "masterdata/text_format.hpp"
#include "message/choice_window_controller.hpp"
#include "message/message_window_controller.hpp"
#include "message/message_window_manager.hpp"
#include "world_fixture.hpp"

namespace {

using MasterData::LocalizationData::TextEntity;

constexpr std::array<const char*, 3> kLanguages = {"jp", "en", "es"};
using PerLanguage = std::array<std::string, 3>;

const std::string& column(const TextEntity& row, std::size_t language) {
  return language == 0 ? row.jp : language == 1 ? row.en : row.es;
}

// A label that shows texts of the table.
struct Box {
  std::string name;  // how the report names it
  engine::TextStyle style;
  int width = 0, height = 0;
  bool page = false;  // a message page, reported in lines rather than in width
};

Box boxOf(const engine::Text& label, std::string name, bool page) {
  Box b{std::move(name), label.style(), 0, 0, page};
  if (auto* rt = label.gameObject()->getComponent<engine::RectTransform>()) {
    engine::Rect r = rt->rect();
    b.width = static_cast<int>(std::lround(r.width));
    b.height = static_cast<int>(std::lround(r.height));
  }
  return b;
}

std::string inQuotes(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

std::string codePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Lays texts out in the boxes that show them and says what does not fit or cannot be drawn.
class TextFitCheck {
 public:
  explicit TextFitCheck(const std::vector<TextEntity>& rows) {
    for (const auto& row : rows) rows_.emplace(row.key, &row);
  }

  std::size_t addBox(Box box) {
    boxes_.push_back(std::move(box));
    return boxes_.size() - 1;
  }
  [[nodiscard]] const Box& box(std::size_t i) const { return boxes_[i]; }

  // The key is shown in the box, once with each fill in place of "{0}" (none: as it stands),
  // followed by `suffix`.
  void show(const std::string& key, std::size_t box, std::vector<PerLanguage> fills = {},
            const std::string& suffix = {}) {
    auto& f = shown_[{key, box, suffix}];
    if (fills.empty()) fills.push_back({});
    for (auto& fill : fills) f.insert(fill);
  }

  std::vector<std::string> run() {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    auto report = [&](std::string p) {
      if (seen.insert(p).second) problems.push_back(std::move(p));
    };
    // Every text must be drawable by the game's font and by each font that shows it.
    std::map<std::string, std::set<std::string>> families;
    for (const auto& [placement, fills] : shown_)
      families[std::get<0>(placement)].insert(boxes_[std::get<1>(placement)].style.family);
    for (const auto& [key, row] : rows_) {
      std::set<std::string> fonts = families[key];
      fonts.insert("");
      for (std::size_t lang = 0; lang < kLanguages.size(); ++lang) {
        for (const std::string& family : fonts) {
          auto missing = measurer_.missingGlyphs(column(*row, lang), family);
          if (!missing) {
            report("the font " + fontName(family) + " cannot be found");
            continue;
          }
          for (char32_t c : *missing)
            report(key + " " + kLanguages[lang] + ": " + codePointName(c) +
                   " cannot be drawn by the font " + fontName(family) + " (" +
                   inQuotes(column(*row, lang)) + ")");
        }
      }
    }
    for (const auto& [placement, fills] : shown_) {
      const auto& [key, boxIndex, suffix] = placement;
      const Box& box = boxes_[boxIndex];
      auto row = rows_.find(key);
      if (row == rows_.end()) {
        report(key + ": not in the table, shown in " + box.name);
        continue;
      }
      for (const PerLanguage& fill : fills) {
        for (std::size_t lang = 0; lang < kLanguages.size(); ++lang) {
          std::string text = column(*row->second, lang);
          if (!fill[lang].empty()) text = MasterData::FormatText(text, fill[lang]);
          text += suffix;
          if (auto p = fitProblem(text, box)) report(key + " " + kLanguages[lang] + ": " + *p);
        }
      }
    }
    return problems;
  }

 private:
  static std::string fontName(const std::string& family) {
    return family.empty() ? "of the game" : "\"" + family + "\"";
  }

  std::optional<std::string> fitProblem(const std::string& text, const Box& box) {
    // Counted as the label truncates, also for a label that lets its lines spill below: either
    // way the lines past its height are not readable in the window.
    engine::TextStyle style = box.style;
    style.truncate = true;
    auto laid = measurer_.layout(text, style, box.width, box.height);
    if (!laid) return "the font " + fontName(box.style.family) + " cannot be found";
    const std::size_t needed = laid->lines.size(), held = laid->linesShown;
    if (needed > held) {
      if (box.page || held > 1 || text.find('\n') != std::string::npos)
        return "needs " + std::to_string(needed) + " lines, " + box.name + " holds " +
               std::to_string(held) + ": " + inQuotes(text);
      // A one-line label: say how wide the text is unbroken.
      engine::TextStyle oneLine = style;
      oneLine.wrap = false;
      auto wide = measurer_.layout(text, oneLine, box.width, box.height);
      int w = wide && !wide->widths.empty() ? wide->widths.front() : 0;
      return inQuotes(text) + " is " + std::to_string(w) + " px wide, " + box.name + " is " +
             std::to_string(box.width) + " px wide and holds one line";
    }
    for (std::size_t i = 0; i < laid->widths.size(); ++i) {
      if (laid->widths[i] > box.width)
        return inQuotes(laid->lines[i]) + " is " + std::to_string(laid->widths[i]) + " px wide, " +
               box.name + " is " + std::to_string(box.width) + " px wide";
    }
    return std::nullopt;
  }

  std::map<std::string, const TextEntity*> rows_;
  std::vector<Box> boxes_;
  std::map<std::tuple<std::string, std::size_t, std::string>, std::set<PerLanguage>> shown_;
  engine::TextMeasurer measurer_;
};

// What the content shows where, gathered from the scenes and templates.
struct Content {
  std::vector<std::size_t> messageBoxes, choiceBoxes, selectBoxes, attackBoxes;
  std::map<std::string, std::set<PerLanguage>> pages;  // key → fills
  std::set<std::string> choices, selectLabels, attackLabels;
  std::vector<std::pair<std::string, std::size_t>> labels;  // key, its own box
  std::set<std::string> windowTemplates;                    // read once each
};

std::vector<TextEntity> loadTable() {
  std::ifstream in(std::string(PAWPARADE_CONTENT_ASSETS) + "/MasterData/Localization.csv",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<MasterData::TableProblem> problems;
  auto rows = MasterData::ParseLocalizationTable(text.str(), problems);
  for (const auto& p : problems)
    ADD_FAILURE() << "Localization.csv line " << p.line << ": " << p.reason;
  return rows;
}

class TextFit : public testing_support::WorldFixture {
 protected:
  TextFit() : WorldFixture(PAWPARADE_ASSET_DIR) {}

  // The item step's "{0}": the item's name, with the count when it gives more than one.
  PerLanguage itemName(int itemId, int count) {
    PerLanguage out;
    auto it = names_.find("item" + std::to_string(itemId));
    for (std::size_t lang = 0; lang < kLanguages.size(); ++lang) {
      std::string name = it == names_.end() ? std::string() : column(*it->second, lang);
      if (count > 1)
        name = lang == 0 ? name + "\u3000" + std::to_string(count) + "こ\u3000"
                         : std::to_string(count) + " " + name;
      out[lang] = name;
    }
    return out;
  }

  void windowsOf(const Message::MessageWindowManager& manager, TextFitCheck& check, Content& c) {
    if (auto* t = manager.messageCtrl.get(); t && c.windowTemplates.insert("message").second) {
      auto* window = t->root().getComponentInChildren<Message::MessageWindowController>(true);
      if (window && window->messageText)
        c.messageBoxes.push_back(
            check.addBox(boxOf(*window->messageText, "the message window", true)));
    }
    if (auto* t = manager.choiceCtrl.get(); t && c.windowTemplates.insert("choice").second) {
      if (auto* window = t->root().getComponentInChildren<Message::ChoiceWindowController>(true)) {
        for (std::size_t i = 0; i < window->ChoiceTexts.size(); ++i) {
          if (window->ChoiceTexts[i])
            c.choiceBoxes.push_back(check.addBox(
                boxOf(*window->ChoiceTexts[i],
                      "answer " + std::to_string(i + 1) + " of the choice window", false)));
        }
      }
    }
  }

  void gather(const engine::GameObject& o, const std::string& file, TextFitCheck& check,
              Content& c) {
    auto* label = o.getComponent<engine::Text>();
    if (auto* own = o.getComponent<MasterData::LocalizationText>(); own && label) {
      std::string key = own->originText.empty() ? label->text : own->originText;
      c.labels.emplace_back(
          key, check.addBox(boxOf(*label, "the label " + o.path() + " in " + file, false)));
    }
    if (auto* m = o.getComponent<Message::MessageWindowManager>()) windowsOf(*m, check, c);
    if (auto* b = o.getComponent<InputMng::SelectButtonController>(); b && b->buttonText)
      c.selectBoxes.push_back(
          check.addBox(boxOf(*b->buttonText, "the select button's label in " + file, false)));
    if (auto* b = o.getComponent<InputMng::AttackButtonController>(); b && b->buttonText)
      c.attackBoxes.push_back(
          check.addBox(boxOf(*b->buttonText, "the attack button's label in " + file, false)));
    for (auto* step : o.getComponents<Events::MessageEventController>()) {
      PerLanguage quota;
      quota.fill(std::to_string(step->quotaValue));
      for (const auto& k : step->messagesKey) c.pages[k].insert(quota);
      for (const auto& k : step->choiceTextsKey) c.choices.insert(k);
    }
    for (auto* step : o.getComponents<Events::ItemGetEventController>())
      for (const auto& k : step->messagesKey)
        c.pages[k].insert(itemName(step->itemID, step->getValue));
    for (auto* step : o.getComponents<Events::WaterGetEventController>())
      for (const auto& k : step->messagesKey) c.pages[k].insert(itemName(0, 1));
    for (auto* selector : o.getComponents<Events::EventSelector>()) {
      if (selector->selectButtonTexts.empty()) c.selectLabels.insert(selector->selectButtonText);
      for (const auto& k : selector->selectButtonTexts) c.selectLabels.insert(k);
    }
    for (const auto& child : o.children()) gather(*child, file, check, c);
  }

  // Builds every scene and template of the content (detached: nothing wakes) and notes where
  // each key is shown; the boxes are copied, so the scene trees go when gathered.
  Content gatherContent(TextFitCheck& check) {
    Content c;
    const std::filesystem::path root(PAWPARADE_ASSET_DIR);
    std::vector<std::filesystem::path> scenes, templates;
    for (const auto& e : std::filesystem::directory_iterator(root / "Scenes"))
      if (e.path().extension() == ".json") scenes.push_back(e.path());
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "Templates"))
      if (e.path().extension() == ".json") templates.push_back(e.path());
    std::sort(scenes.begin(), scenes.end());
    std::sort(templates.begin(), templates.end());
    for (const auto& file : scenes) {
      auto prepared = engine::SceneBuilder::prepareScene(world(), file, file.stem().string());
      EXPECT_TRUE(prepared->result.ok()) << file << ": " << prepared->result.message();
      for (const auto& r : prepared->roots) gather(*r, file.stem().string() + " scene", check, c);
    }
    for (const auto& file : templates) {
      std::string asset =
          std::filesystem::relative(file, root).replace_extension().generic_string();
      std::string why;
      engine::Template* t = world().loadTemplate(asset, &why);
      EXPECT_NE(t, nullptr) << asset << ": " << why;
      if (t) gather(t->root(), asset, check, c);
    }
    return c;
  }

  // Places every key where the content and the game's code show it.
  void placeAll(TextFitCheck& check, const Content& c) {
    for (const auto& [key, fills] : c.pages)
      for (std::size_t b : c.messageBoxes) check.show(key, b, {fills.begin(), fills.end()});
    std::vector<PerLanguage> items;
    for (int id = 0; id <= 47; ++id) items.push_back(itemName(id, 1));
    for (std::size_t b : c.messageBoxes) {
      check.show("message2", b, items);
      for (int n = 1; n <= 190; ++n) check.show("frag" + std::to_string(n), b);
    }
    for (const auto& key : c.choices)
      for (std::size_t b : c.choiceBoxes) check.show(key, b);
    std::set<std::string> select = c.selectLabels;
    select.insert({"button17", "button35", "button36", "button43", "button53", "button54",
                   "button57", "button62"});
    for (const auto& key : select)
      for (std::size_t b : c.selectBoxes) check.show(key, b);
    for (std::size_t b : c.attackBoxes) {
      for (const char* key : {"button18", "button20", "button29", "button49"}) check.show(key, b);
      // The water label is the name, a colon and the count (at most 99).
      check.show("button51", b, {}, ":99");
    }
    for (const auto& [key, b] : c.labels) check.show(key, b);
  }

  void SetUp() override {
    table_ = loadTable();
    for (const auto& row : table_) names_.emplace(row.key, &row);
  }

  std::vector<TextEntity> table_;
  std::map<std::string, const TextEntity*> names_;
};

TEST_F(TextFit, EveryTextFitsTheWindowThatShowsIt) {
  TextFitCheck check(table_);
  Content c = gatherContent(check);
  // The check is only worth something when it found the windows.
  ASSERT_FALSE(c.messageBoxes.empty()) << "no message window found through a MessageWindowManager";
  EXPECT_EQ(c.choiceBoxes.size(), 4u);
  EXPECT_FALSE(c.selectBoxes.empty());
  EXPECT_FALSE(c.attackBoxes.empty());
  EXPECT_GE(c.labels.size(), 3u);
  EXPECT_FALSE(c.pages.empty());
  EXPECT_FALSE(c.choices.empty());
  placeAll(check, c);
  std::vector<std::string> problems = check.run();
  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << problems.size() << " texts the player would see broken:" << all;
}

TEST_F(TextFit, CatchesTextsThePlayerWouldSeeBroken) {
  // Made-up rows, as pages in the real message window and in a small one-line label: each row
  // with its fault must be reported in every language with what is wrong, and the rows that fit
  // not at all.
  struct Row {
    TextEntity text;
    bool page;         // in the message window, else in the label
    std::string what;  // in the report of each language; empty: it fits
  };
  const std::string longEn =
      "This meadow is full of animals looking for friends, and every one of them would "
      "love to join the parade if only you ask them nicely. ";
  const std::string longEs =
      "Este prado está lleno de animales que buscan amigos, y a todos les encantaría "
      "unirse al desfile si se lo pides con amabilidad. ";
  const std::string longJp =
      "この　はらっぱには　ともだちを　さがしている　どうぶつたちが　たくさん　いるぞ。　";
  const std::vector<Row> rows = {
      {{"fits", "こんにちは！", "Hello!", "¡Hola!"}, true, ""},
      {{"three_lines", "いち\nに\nさん", "one\ntwo\nthree", "uno\ndos\ntres"}, true, ""},
      {{"short_label", "はい", "Yes", "Sí"}, false, ""},
      {{"too_many_lines", "1\n2\n3\n4\n5\n6\n7\n8\n9", "1\n2\n3\n4\n5\n6\n7\n8\n9",
        "1\n2\n3\n4\n5\n6\n7\n8\n9"},
       true,
       "needs 9 lines, the message window holds "},
      // Wrapped into more lines than the window has.
      {{"long_page", longJp + longJp + longJp + longJp + longJp, longEn + longEn + longEn,
        longEs + longEs + longEs},
       true,
       " lines, the message window holds "},
      {{"wide_label", "ぜったいに　まちがいなく　そうです",
        "Absolutely, without the slightest doubt", "Absolutamente, sin la menor duda"},
       false,
       " px wide, the made-up label is 120 px wide and holds one line"},
      {{"two_line_label", "はい\nいいえ", "Yes\nNo", "Sí\nNo"},
       false,
       "needs 2 lines, the made-up label holds 1"},
      {{"private_use", "あ\uE000い", "a\uE000b", "a\uE000b"},
       true,
       "U+E000 cannot be drawn by the font of the game"},
      {{"unassigned", "あ\u0378", "x\u0378", "x\u0378"},
       false,
       "U+0378 cannot be drawn by the font of the game"},
  };
  std::vector<TextEntity> table;
  for (const auto& r : rows) table.push_back(r.text);
  TextFitCheck check(table);
  Content c = gatherContent(check);
  ASSERT_FALSE(c.messageBoxes.empty());
  engine::TextStyle labelStyle;
  labelStyle.fontSize = 16;
  labelStyle.alignment = engine::TextAnchor::MiddleCenter;
  const std::size_t page = c.messageBoxes.front(),
                    label = check.addBox({"the made-up label", labelStyle, 120, 30});
  for (const auto& r : rows) check.show(r.text.key, r.page ? page : label);
  check.show("no_such_key", label);
  std::vector<std::string> problems = check.run();

  std::string all;
  for (const auto& p : problems) all += "\n  " + p;
  std::size_t expected = 1;
  EXPECT_NE(std::find(problems.begin(), problems.end(),
                      "no_such_key: not in the table, shown in the made-up label"),
            problems.end())
      << all;
  for (const auto& r : rows) {
    for (const char* lang : kLanguages) {
      const std::string start = r.text.key + " " + lang + ": ";
      auto hit = std::find_if(problems.begin(), problems.end(), [&](const std::string& p) {
        return p.rfind(start, 0) == 0 && p.find(r.what) != std::string::npos;
      });
      if (r.what.empty()) {
        auto any = std::find_if(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.rfind(start, 0) == 0; });
        EXPECT_EQ(any, problems.end()) << start << "reported though it fits:" << all;
      } else {
        EXPECT_NE(hit, problems.end()) << start << "not reported as \"" << r.what << "\":" << all;
        ++expected;
      }
    }
  }
  EXPECT_EQ(problems.size(), expected) << "one report per fault:" << all;
}

}  // namespace
