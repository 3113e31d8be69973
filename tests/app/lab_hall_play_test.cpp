// The Laboratory hall played end to end through the headless runner (assets/Scenes/Scripts/
// LabHall.input, LabHallWays.input): the way in from the meadow, the opening, the door's board
// cancelled and then passed (its password and its flashing colours), the chest's dial given up and
// then opened, the animals, the acorn, and the scripted moves through the hall's doors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field_play.hpp"

namespace {

struct LabPlay {
  const char* script;
  int frames;
  float x, y;  // the save's position
  std::vector<int> flags;
  std::vector<const char*> steps;  // log lines the play must show, in this order
  float endX, endY;                // where the player ends
  std::vector<const char*> shown, hidden;  // objects on the field at the end, and gone from it
};
void PrintTo(const LabPlay& p, std::ostream* os) { *os << p.script; }

nlohmann::json play(const LabPlay& p, const testing_support::TempDir& dir) {
  return testing_support::playField(dir, {p.script, static_cast<std::uint64_t>(p.frames), p.x, p.y, p.flags}).dump;
}

class LabHallPlay : public testing::TestWithParam<LabPlay> {};

TEST_P(LabHallPlay, TheStepsRunInOrderAndThePlayerEndsWhereTheDoorsLead) {
  const LabPlay& p = GetParam();
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {p.script, static_cast<std::uint64_t>(p.frames), p.x, p.y, p.flags});
  const auto& dump = result.dump;
  EXPECT_THAT(result.problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  const std::vector<std::string> wanted(p.steps.begin(), p.steps.end());
  EXPECT_EQ(result.inOrder(wanted), wanted) << "the steps, in order";
  const auto& at = dump["state"]["MapManager"]["player"]["position"];
  EXPECT_NEAR(at[0].get<float>(), p.endX, 0.01f);
  EXPECT_NEAR(at[1].get<float>(), p.endY, 0.01f);
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
  std::vector<std::string> objects;
  for (const auto& o : dump["objects"]) {
    const std::string path = o;
    objects.push_back(path);
    EXPECT_EQ(path.find("OperationBoard"), std::string::npos) << path;
    EXPECT_EQ(path.find("DialLock"), std::string::npos) << path;
  }
  for (const char* o : p.shown) EXPECT_THAT(objects, testing::Contains(std::string(o)));
  for (const char* o : p.hidden) EXPECT_THAT(objects, testing::Not(testing::Contains(std::string(o))));
}

INSTANTIATE_TEST_SUITE_P(
    Plays, LabHallPlay,
    testing::Values(
        // in, the opening, the board cancelled then passed, the chest given up then opened, Tofu,
        // out through the north wing's door
        LabPlay{"LabHall", 5300, -400, 300, {},
                {"InEventstart", "HelloEventstart", "SesameEventstart", "HintEventstart", "RefusedEventstart",
                 "Password accepted", "OpenEventstart", "OpeningEventstart", "GiveUpEventstart", "DialLock 3641",
                 "OpenedEventstart", "GlassEventstart", "NotebookEventstart", "JoinedEventstart", "NorthEventstart"},
                -1088, 1712, {"LabHall/Chest/Open"}, {"LabHall/Chest/Closed", "LabHall/Sesame", "LabHall/Tofu", "LabHall/Acorn16"}},
        // out to the meadow, the painted dice, back in, then through the open inner door to the
        // west wing's door
        // (a save with both puzzles solved and Tofu along: the door, the chest and the animals
        // show what the story did)
        LabPlay{"LabHallWays", 1400, -1088, 900, {75, 76, 77, 78},
                {"OutEventstart", "LookEventstart", "HintEventstart", "PasswordHint Destroy", "InEventstart",
                 "WestEventstart"},
                -2032, 900, {"LabHall/Chest/Open", "LabHall/Board", "LabHall/Mole"},
                {"LabHall/InnerDoor", "LabHall/Chest/Closed", "LabHall/Tofu", "LabHall/Sesame", "LabHall/Opening"}}),
    [](const testing::TestParamInfo<LabPlay>& i) { return std::string(i.param.script); });

TEST(LabHallPlayOutcome, BothPuzzlesSolvedGiveTheFlagsTheItemsAndTheAnimals) {
  testing_support::TempDir dir;
  const auto dump = play(LabPlay{"LabHall", 5300, -400, 300, {}, {}, 0, 0, {}, {}}, dir);
  const auto& game = dump["state"]["GameManager"];
  for (int flag : {75, 76, 77, 78}) EXPECT_EQ(game["flagID"][flag], true) << "flag " << flag;
  EXPECT_EQ(game["flagID"][79], false);
  EXPECT_EQ(game["itemID"][39], 1) << "the magnifying glass";
  EXPECT_EQ(game["itemID"][40], 1) << "the lab notebook";
  EXPECT_EQ(game["acornID"][16], true);
  EXPECT_EQ(game["itemID"][5], 1) << "one acorn";
  std::vector<std::string> line;
  for (const auto& f : dump["state"]["MapManager"]["followers"]) line.push_back(f["name"]);
  EXPECT_THAT(line, testing::UnorderedElementsAre("Animal1", "Animal14", "Animal15"));
  int shown = 0;
  for (const auto& l : dump["log"]) shown += std::string(l["text"]).rfind("Board shows colour", 0) == 0;
  EXPECT_EQ(shown, 5) << "one attempt: every colour shown once and answered right";
}

}  // namespace
