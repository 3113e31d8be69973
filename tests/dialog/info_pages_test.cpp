// The information pages on their shipped templates, opened through the dialog manager and stepped
// at 1/60 s with keys and the stick: the ring of pages, closing, scrolling within its range, and
// what each page lists (items in two columns, the faces and their count, the back log as written,
// the story's progress and the flag names).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_manager.hpp"
#include "dialog/flag_name_display.hpp"
#include "dialog/info_pages.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"
#include "input/input_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "world_fixture.hpp"

using Dialog::BackLogDialogController;
using Dialog::CheckFlagDialog;
using Dialog::DialogManager;
using Dialog::FaceWindowDialogController;
using Dialog::InfoPage;
using Dialog::ItemDialogController;

namespace {

// The order is that of the ring when turning right: item, face, back log, check-flag, and then
// item again.
enum class Page { Item, Face, BackLog, CheckFlag };

// Names for the failure messages. The switch has no default, so a compiler can warn about a page
// added without a name; the last return only serves values outside the enum.
const char* pageName(Page p) {
  switch (p) {
    case Page::Item: return "item";
    case Page::Face: return "face window";
    case Page::BackLog: return "back log";
    case Page::CheckFlag: return "check-flag";
  }
  return "?";
}

// Pages are opened through the manager, as in the game, and looked up again after each action,
// since a turn of the ring replaces the page object. A pointer from page() is good only until the
// next turn or close.
class InfoPages : public testing_support::WorldFixture {
 protected:
  InfoPages() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().setService<engine::Input>(&input);
    game = Game::GameManager::GetInstance();
    // Set before any page opens, because the tests compare with English texts such as "Water" and
    // "Sunny".
    game->language = 2;  // English
    // Called only so that the input manager exists before the first frame; its result is not
    // needed.
    InputMng::InputManager::GetInstance();
    dialogs = DialogManager::GetInstance();
    dialogs->isOpen = false;
    dialogs->itemDialog = world().loadTemplate("Templates/Dialogs/ItemDialog");
    dialogs->faceWindow = world().loadTemplate("Templates/Dialogs/FaceWindow");
    dialogs->backLogDialog = world().loadTemplate("Templates/Dialogs/BackLogDialog");
    dialogs->checkFragDialog = world().loadTemplate("Templates/Dialogs/CheckFragDialog");
    tick();
  }

  // The keys of the last tick are released before the new ones are set, so a test names only what
  // is down in this frame. A key given in two ticks running ends up down in both. The stick is
  // back in the middle unless a move is passed.
  void tick(std::vector<engine::Key> keys = {}, engine::Vector2 move = {}) {
    input.beginFrame();
    for (engine::Key k : held_) input.setKey(k, false);
    for (engine::Key k : keys) input.setKey(k, true);
    held_ = keys;
    input.setVirtualAxis("Move", move);
    input.endEvents();
    step();
  }
  // Two frames: the key goes down, then comes up. The second also gives a page opened by the press
  // its first frame, and lets the old one be removed before a test looks.
  void press(engine::Key key) {
    tick({key});
    tick();
  }

  void open(Page p) {
    // Stays false if the manager refuses, and the assertion below then reports which page it was.
    bool opened = false;
    switch (p) {
      case Page::Item: opened = dialogs->itemDialogSet(); break;
      case Page::Face: opened = dialogs->faceWindowSet(); break;
      case Page::BackLog: opened = dialogs->backLogDialogSet(); break;
      case Page::CheckFlag: opened = dialogs->checkFragWindowSet(); break;
    }
    ASSERT_TRUE(opened) << pageName(p);
    tick();  // the page starts
  }

  // A page that was closed or turned away can still be found until it is removed. Leaving out
  // those marked for destruction lets the tests count one page right after a turn.
  std::vector<InfoPage*> pages() {
    std::vector<InfoPage*> live;
    for (auto* p : world().findObjectsOfType<InfoPage>())
      if (!p->gameObject()->destroyRequested()) live.push_back(p);
    return live;
  }
  // The one page up, by kind; fails the test when there is not exactly one.
  std::optional<Page> shown() {
    auto live = pages();
    // The expectation records the failure, and the empty result keeps the caller from reading
    // live[0] when there is no page.
    EXPECT_EQ(live.size(), 1u);
    if (live.size() != 1) return std::nullopt;
    if (dynamic_cast<ItemDialogController*>(live[0])) return Page::Item;
    if (dynamic_cast<FaceWindowDialogController*>(live[0])) return Page::Face;
    if (dynamic_cast<BackLogDialogController*>(live[0])) return Page::BackLog;
    // What is left after three casts is taken to be the check-flag page. A new kind of information
    // page needs its own cast above this line, or it would be reported as this one.
    return Page::CheckFlag;
  }
  template <class T>
  T* page() {
    // Null when there is not exactly one page or when it is of another kind, so a test can assert
    // on the type as well.
    auto live = pages();
    return live.size() == 1 ? dynamic_cast<T*>(live[0]) : nullptr;
  }

  // Texts of the active labels under an object, in hierarchy order.
  static void texts(engine::GameObject* o, std::vector<std::string>& out) {
    // An inactive child is skipped with everything below it, so hidden labels do not count. A
    // label comes before those of its own children, and the text of the starting object itself is
    // not included.
    for (const auto& c : o->children()) {
      if (!c->activeSelf()) continue;
      if (auto* t = c->getComponent<engine::Text>()) out.push_back(t->text);
      texts(c.get(), out);
    }
  }
  static std::vector<std::string> texts(engine::GameObject* o) {
    std::vector<std::string> out;
    texts(o, out);
    return out;
  }
  // Direct children only; a row counts once, whatever it holds.
  static int activeChildren(engine::GameObject* o) {
    int n = 0;
    for (const auto& c : o->children()) n += c->activeSelf() && !c->destroyRequested() ? 1 : 0;
    return n;
  }

  engine::Input input;
  Game::GameManager* game = nullptr;
  DialogManager* dialogs = nullptr;

 private:
  // The keys that were down in the last tick, kept so that the next one can release them.
  std::vector<engine::Key> held_;
};

TEST_F(InfoPages, LAndRTurnTheRingFromEveryPageAndTheDialogStaysOpen) {
  // Both pairs of keys are covered: Q and L turn left, E and R turn right. Each page is left once
  // in either direction, including the step across the ends of the ring between item and
  // check-flag.
  struct Case {
    Page from;
    engine::Key key;
    Page to;
  } cases[] = {
      {Page::Item, engine::Key::Q, Page::CheckFlag},     {Page::Item, engine::Key::E, Page::Face},
      {Page::Face, engine::Key::L, Page::Item},          {Page::Face, engine::Key::R, Page::BackLog},
      {Page::BackLog, engine::Key::Q, Page::Face},       {Page::BackLog, engine::Key::E, Page::CheckFlag},
      {Page::CheckFlag, engine::Key::L, Page::BackLog},  {Page::CheckFlag, engine::Key::R, Page::Item},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pageName(c.from)) + " to " + pageName(c.to));
    open(c.from);
    press(c.key);
    EXPECT_EQ(shown(), c.to);
    EXPECT_TRUE(dialogs->isOpen);
    press(engine::Key::X);  // closes: back to the field
    EXPECT_TRUE(pages().empty());
    EXPECT_FALSE(dialogs->isOpen);
  }
}

TEST_F(InfoPages, FourTurnsRightComeBackAndStatusClosesTheLogItOpened) {
  // The same key has two roles here: with no page up it opens the back log, and at the end, with
  // the log up again, it closes it.
  tick({engine::Key::C});  // "Status" on the field opens the back log
  tick();
  ASSERT_EQ(shown(), Page::BackLog);
  std::vector<Page> seen;
  for (int i = 0; i < 4; ++i) {
    press(engine::Key::E);
    // If shown() finds no single page it has already failed the test; the fallback only fills the
    // slot so the loop can go on.
    seen.push_back(shown().value_or(Page::BackLog));
    EXPECT_TRUE(dialogs->isOpen);
  }
  EXPECT_EQ(seen, (std::vector<Page>{Page::CheckFlag, Page::Item, Page::Face, Page::BackLog}));
  press(engine::Key::C);
  EXPECT_TRUE(pages().empty());
  EXPECT_FALSE(dialogs->isOpen);
}

TEST_F(InfoPages, AHeldStickTurnsOncePerPush) {
  open(Page::Item);
  // Half a second to the right. If the hold went on turning, the ring would have moved past the
  // face window to the back log.
  for (int i = 0; i < 30; ++i) tick({}, {1, 0});
  EXPECT_EQ(shown(), Page::Face) << "the push that opened the face window does not turn it again";
  // The stick has to pass through the middle before a push counts as new.
  tick();
  for (int i = 0; i < 30; ++i) tick({}, {-1, 0});
  EXPECT_EQ(shown(), Page::Item) << "a new push turns again";
}

TEST_F(InfoPages, APageTurnThatCannotOpenKeepsThePage) {
  // A template that loads but has no face window controller: the turn fails only once the manager
  // looks for the component, and the item page must still be there.
  dialogs->faceWindow = world().loadTemplate("Templates/Windows/Shuchusen");
  open(Page::Item);
  press(engine::Key::E);
  EXPECT_TRUE(log().contains(dialogs->gameObject()->path() +
                             ": DialogManager.faceWindow has no Dialog.FaceWindowDialogController"));
  EXPECT_EQ(shown(), Page::Item);
  EXPECT_TRUE(dialogs->isOpen);
  // The second way to fail, with no template set at all.
  dialogs->faceWindow = nullptr;
  press(engine::Key::E);
  EXPECT_EQ(shown(), Page::Item);
  press(engine::Key::X);
  EXPECT_FALSE(dialogs->isOpen);
}

TEST_F(InfoPages, TheBackLogScrollsBetweenItsStartAndTwentyFourHundredAndAScreenBelow) {
  for (int i = 0; i < 20; ++i) game->SetBacklog("dice2", 1);
  open(Page::BackLog);
  engine::Transform& pool = page<BackLogDialogController>()->MessagePool->transform();
  const float start = pool.localPosition().y;
  const float screen = input.screenSize().y;
  // Five seconds at 1200 units each ask for 6000 units, well beyond the 2400 plus one screen
  // height that the range allows, so the result is the limit and not the distance travelled.
  for (int i = 0; i < 300; ++i) tick({}, {0, 1});  // up: 1200 units a second, far past the end
  EXPECT_FLOAT_EQ(pool.localPosition().y, start - 2400 - screen);
  tick({}, {0, 1});
  EXPECT_FLOAT_EQ(pool.localPosition().y, start - 2400 - screen) << "it stays at the end";
  // The same five seconds back are again more than the range, so the list stops at its starting
  // height.
  for (int i = 0; i < 300; ++i) tick({}, {0, -1});
  EXPECT_FLOAT_EQ(pool.localPosition().y, start) << "down never goes above the start";
  EXPECT_EQ(shown(), Page::BackLog) << "scrolling does not turn the page";
}

TEST_F(InfoPages, TheFaceWindowScrollsByTheArrowsAndTheWheelWithinItsRange) {
  open(Page::Face);
  auto* face = page<FaceWindowDialogController>();
  engine::Transform& pool = face->facePool->transform();
  const float start = pool.localPosition().y;
  face->ScrollWindow(-300);
  EXPECT_FLOAT_EQ(pool.localPosition().y, start) << "nothing above the top";
  face->ScrollWindow(300);
  EXPECT_FLOAT_EQ(pool.localPosition().y, start + 300);
  // Built by hand because tick has no argument for the wheel. Two notches up take the list from
  // 300 to 280, which is 10 units a notch.
  input.beginFrame();
  input.addScroll(2);  // two notches away from the player: up
  input.endEvents();
  step();
  EXPECT_FLOAT_EQ(pool.localPosition().y, start + 280);
  // A drag: the list follows the pointer from the frame after the press, on a screen twice the
  // canvas's size as well.
  input.setScreenSize({1334, 750});
  auto pointer = [&](bool down, float y) {
    input.beginFrame();
    input.setMousePosition({600, y});
    input.setMouseButton(0, down);
    input.endEvents();
    step();
  };
  // The first call only takes hold. The pointer then goes from 300 to 400 in two frames, 100
  // pixels, which are 50 canvas units on a screen of twice the size.
  pointer(true, 300);
  pointer(true, 360);
  pointer(true, 400);
  EXPECT_FLOAT_EQ(pool.localPosition().y, start + 280 + 50);
  // The button is let go first, so the drag has no part in the next check.
  pointer(false, 400);
  face->ScrollWindow(1e9f);
  // The lower limit follows the screen height set above: 2400 plus 750.
  EXPECT_FLOAT_EQ(pool.localPosition().y, start + 2400 + 750);
}

TEST_F(InfoPages, TheBackLogListsOldestToNewestWithTheTextsAsTheTableHasThem) {
  // The {0} in this text must reach the page as it stands, since the log keeps a text's key and
  // not the number once put into it.
  game->SetBacklog("dice1", 1);  // "Throw the dice! {0} or more wins."
  game->SetBacklog("dice2", 2);
  game->SetBacklog("title1", 0);
  open(Page::BackLog);
  auto* log = page<BackLogDialogController>();
  // The whole list is compared, so an extra label or a changed order fails as well as a wrong
  // text.
  EXPECT_EQ(texts(log->MessagePool->gameObject()),
            (std::vector<std::string>{"Throw the dice! {0} or more wins.",
                                      "Hold the button to shake and let go to throw!", "Paw Parade"}));
}

TEST_F(InfoPages, ALineWithoutAPortraitShowsTheEmptyFrameNotTheLastFace) {
  // The second argument picks the portrait: 1 has one, 9999 has none. The good line comes first,
  // so a face carried over from it to the next row would show.
  game->SetBacklog("dice1", 1);
  game->SetBacklog("dice2", 9999);
  open(Page::BackLog);
  auto* log = page<BackLogDialogController>();
  engine::GameObject* pool = log->MessagePool->gameObject();
  // Asserted before faceOf reads rows 0 and 1 by index.
  ASSERT_EQ(activeChildren(pool), 2);
  auto faceOf = [&](std::size_t i) { return pool->child(i)->find("Face")->getComponent<engine::Image>()->sprite.get(); };
  auto* empty = world().assets().load<engine::Sprite>("Sprites/InfoPages/NoFace");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(faceOf(0), world().assets().load<engine::Sprite>("Animals/1/face"));
  EXPECT_EQ(faceOf(1), empty);
  // The local variable log hides the fixture's function of that name, hence this->.
  EXPECT_TRUE(this->log().contains(engine::LogLevel::Error,
                                   log->gameObject()->path() + ": no portrait for face 9999 (Animals/9999/face)"));
}

TEST_F(InfoPages, ItemsStandInTwoColumnsWithTheirCounts) {
  // The index is the item and the value how many are held. The owned ones, 0, 3, 4 and 47, go left
  // and right in turn: 0 and 4 in the first column, 3 and 47 in the second. Item 7 has a count of
  // zero and takes no place.
  game->itemID[0] = 1;
  game->itemID[3] = 3;
  game->itemID[4] = 2;
  game->itemID[7] = 0;
  game->itemID[47] = 1;
  open(Page::Item);
  auto* items = page<ItemDialogController>();
  ASSERT_EQ(items->ItemPool.size(), 2u);
  EXPECT_EQ(texts(items->ItemPool[0]->gameObject()), (std::vector<std::string>{"Water", "", "Lantern", "x2"}));
  std::vector<std::string> right = texts(items->ItemPool[1]->gameObject());
  // Two items with a name and a count label each; the count label stays in the list even when its
  // text is empty.
  ASSERT_EQ(right.size(), 4u);
  EXPECT_EQ(right[0], "Silver Ring");
  EXPECT_EQ(right[1], "x3");
  EXPECT_EQ(right[3], "") << "one item shows no count";
}

TEST_F(InfoPages, TheFaceWindowShowsEveryGatheredAnimalAndTheCount) {
  // The faces include the player, the count does not: three animals give four faces and "3/100".
  // Animal 100 is counted apart, so 5, 100 and 7 read "2+1/100".
  struct Case {
    std::vector<int> line;  // the animal in slot 1, 2, …
    int faces;
    const char* count;
  } cases[] = {
      {{}, 1, "0/100"},  // a new game: only the player
      {{5, 12, 7}, 4, "3/100"},
      {{5, 100, 7}, 4, "2+1/100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    game->animalID.fill(0);
    // Slot 0 is left to the player, so the first animal of the line goes into slot 1.
    for (std::size_t i = 0; i < c.line.size(); ++i) game->animalID[i + 1] = c.line[i];
    open(Page::Face);
    auto* face = page<FaceWindowDialogController>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->CountText->text, c.count);
    engine::GameObject* pool = face->facePool->gameObject();
    EXPECT_EQ(activeChildren(pool), 22) << "a row for every five slots";
    std::vector<std::string> names = texts(pool);
    // Only filled slots have an active name label, so the number of names is the number of faces.
    EXPECT_EQ(static_cast<int>(names.size()), c.faces);
    EXPECT_EQ(names.front(), "Sunny") << "slot 0 is the player";
    press(engine::Key::X);
  }
}

TEST_F(InfoPages, ProgressIsTheShareOfTheStorysHundredAndNinetyEvents) {
  // Both ends are included, so {1, 0} sets nothing. One flag is 1 / 190 = 0.526%, shown rounded as
  // 0.53, and the last case sets all 200 flags and must still stop at 100.
  struct Case {
    int first, last;  // flags first … last set
    const char* shown;
  } cases[] = {
      {1, 0, "0.00 %"},
      {1, 95, "50.00 %"},
      {1, 1, "0.53 %"},
      {1, 190, "100.00 %"},
      {0, 199, "100.00 %"},  // the flags past the story's do not carry it beyond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Cleared for each case, or the flags of the case before would count too.
    game->flagID.fill(false);
    for (int n = c.first; n <= c.last; ++n) game->flagID[static_cast<std::size_t>(n)] = true;
    open(Page::CheckFlag);
    EXPECT_EQ(page<CheckFlagDialog>()->NumText->text, c.shown);
    press(engine::Key::X);
  }
}

// The flag list on a small scene of its own: an entry template and a range.
class FlagNames : public testing_support::WorldFixture {
 protected:
  // The entry is an inactive child of the list and serves as the pattern for the rows. The list is
  // switched off before the controller is added, so show can set the range before the list is
  // first active. The label's dark colour differs from the grey that entries() looks for.
  FlagNames() : WorldFixture(PAWPARADE_ASSET_DIR) {
    game = Game::GameManager::GetInstance();
    game->language = 2;
    list = world().createObject("List");
    engine::GameObject* entry = world().createObject("Entry");
    entry->setParent(list);
    entry->setActive(false);
    auto* label = entry->addComponent<engine::Text>();
    label->color = engine::Color{0.2f, 0.1f, 0.1f, 1};
    list->setActive(false);
    names = list->addComponent<Dialog::FlagNameDisplayController>();
    names->text = label;
  }
  // What a test can see of one row; the defaulted comparison lets whole lists be compared at once.
  struct Entry {
    std::string text;
    bool grey;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries() {
    std::vector<Entry> out;
    for (const auto& c : list->children()) {
      // Leaves out the inactive pattern entry, and rows of an earlier list that are already marked
      // for destruction.
      if (!c->activeSelf() || c->destroyRequested()) continue;
      auto* t = c->getComponent<engine::Text>();
      out.push_back({t->text, t->color == engine::Color{0.5f, 0.5f, 0.5f, 1}});
    }
    return out;
  }
  // Switching the list off and on makes the controller build it again for the new range. The lower
  // end is not part of it and the upper is: show(0, 10) lists flags 1 to 10.
  void show(int minNum, int maxNum) {
    names->minNum = minNum;
    names->maxNum = maxNum;
    list->setActive(false);
    list->setActive(true);
    step();
  }
  Game::GameManager* game = nullptr;
  engine::GameObject* list = nullptr;
  Dialog::FlagNameDisplayController* names = nullptr;
};

TEST_F(FlagNames, ClearFlagsShowAsQuestionMarksOnceFlag140IsSet) {
  // Two set flags among ten, so names and question marks must alternate at the right places and
  // not just be present.
  game->FragSet(3, true);
  game->FragSet(7, true);
  game->FragSet(140, true);
  show(0, 10);
  std::vector<Entry> want;
  for (int n = 1; n <= 10; ++n)
    want.push_back(n == 3 || n == 7 ? Entry{MasterData::GetText("frag" + std::to_string(n)), false}
                                    : Entry{"??????", true});
  EXPECT_EQ(entries(), want);
}

TEST_F(FlagNames, Flag108ShowsTheNamesOfClearFlagsInGreyAndNeitherShowsOnlyTheSetOnes) {
  game->FragSet(3, true);
  show(0, 4);
  // With neither 108 nor 140 set, the clear flags 1, 2 and 4 get no row at all.
  EXPECT_EQ(entries(), (std::vector<Entry>{{MasterData::GetText("frag3"), false}}));
  game->FragSet(140, true);
  game->FragSet(108, true);
  show(0, 4);
  EXPECT_EQ(entries(), (std::vector<Entry>{{MasterData::GetText("frag1"), true},
                                           {MasterData::GetText("frag2"), true},
                                           {MasterData::GetText("frag3"), false},
                                           {MasterData::GetText("frag4"), true}}))
      << "108 wins over 140; shown again, the list is built afresh";
}

TEST_F(FlagNames, ARangePastTheFlagsStopsAtTheLastOne) {
  game->FragSet(140, true);
  // The range would be 191 to 250 but the last flag is 199, which leaves nine rows and one message
  // about the rest.
  show(190, 250);
  EXPECT_EQ(entries().size(), 9u) << "flags 191 … 199";
  EXPECT_TRUE(log().contains("List: FlagNameDisplayController lists flags 191 to 250; only 0 to 199 exist"));
  // Here the range starts at -19 and is cut to 0, so flag 0 is listed too, unlike with show(0, 2).
  show(-20, 2);
  EXPECT_EQ(entries().size(), 3u) << "flags 0 … 2: nothing below the first flag is read";
}

}  // namespace
