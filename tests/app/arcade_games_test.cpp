// The Arcade's games played end to end through the headless runner from a save in front of their
// machines (assets/Scenes/Scripts/<Game>.input): the offer, the window on the real scene, each of
// its outcomes, the prize the item step gives for it, and no error or warning on the way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "field_play.hpp"

namespace {

testing_support::FieldPlayResult play(const testing_support::TempDir& dir, const char* script, float x, float y,
                                      int frames) {
  return testing_support::playField(dir, {script, static_cast<std::uint64_t>(frames), x, y, {61}});  // the Arcade's opening seen
}

// Three games at the crane machine: a quit from the panel held with Return (1 seed), a win by
// keyboard over the three orders with the letters typed (10), and the clock run out with the pad
// and a tap on the drop button (5): 16 flower seeds, each result through its own successor.
TEST(ArcadeGames, TheCraneGameEndsEachOfItsThreeWaysAndGivesItsSeeds) {
  testing_support::TempDir dir;
  const auto result = play(dir, "CraneGame", -244, 1060, 16200);
  const auto& dump = result.dump;
  const auto& problems = result.problems;
  const auto& lines = result.lines;
  EXPECT_THAT(problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  const auto& game = dump["state"]["GameManager"];
  EXPECT_EQ(game["itemID"][38], 16) << "1 for the quit, 10 for the win, 5 for the time";
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false) << "every scene ended";
  // Each outcome took its own way: the win straight to the prize, the others through their line.
  std::vector<std::string> steps;
  for (const auto& l : lines)
    if (l == "QuitEventstart" || l == "TimeUpEventstart" || l == "PrizeEventstart" || l == "PlayisStart") steps.push_back(l);
  EXPECT_THAT(steps, testing::ElementsAre("PlayisStart", "QuitEventstart", "PrizeEventstart", "PlayisStart",
                                          "PrizeEventstart", "PlayisStart", "TimeUpEventstart", "PrizeEventstart"));
  for (const auto& o : dump["objects"]) EXPECT_NE(o, "MessageWindowManager/Windows/CraneGame") << "the window went";
}

}  // namespace
