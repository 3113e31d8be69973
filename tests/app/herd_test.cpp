// The herd: every animal from 1 to 100 can be found. As content: each has its name in the three
// languages, its field look, portrait and voice, and exactly one join step of the game scene
// offers it (an animal no step offers is one a player can never find; one offered twice walks
// twice in the line). As play: a group of four joins together in the village, and the special
// animal only once the three Laboratory locks are open (Herd.input). And
// a save holding every animal is the true ending's condition, one missing is not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "engine/audio/headless/silent_mixer.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite.hpp"
#include "engine/store/preference_store.hpp"
#include "events/event_selector.hpp"
#include "events/state_events.hpp"
#include "field_play.hpp"
#include "game/game_manager.hpp"
#include "masterdata/localization.hpp"
#include "world_fixture.hpp"

namespace {

class Herd : public testing_support::WorldFixture {
 protected:
  Herd() : WorldFixture(PAWPARADE_ASSET_DIR) {
    world().addSystem(&mixer);
    world().setService<engine::AudioMixer>(&mixer);
  }
  ~Herd() override { TearDown(); }  // the sources go before the mixer

  void SetUp() override {
    auto loaded = world().loadSceneFile(std::filesystem::path(PAWPARADE_ASSET_DIR) / "Scenes" / "GameScene.json");
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    step();
  }

  engine::SilentMixer mixer;
};

TEST_F(Herd, EveryAnimalHasItsNameLookFaceAndVoiceAndOneStepThatOffersIt) {
  std::map<int, std::vector<std::string>> offeredBy;
  for (auto* join : world().findObjectsOfType<Events::AnimalJoinEventController>(true))
    offeredBy[join->animalID].push_back(join->gameObject()->path());
  auto* audio = Audio::AudioManager::GetInstance();
  ASSERT_NE(audio, nullptr);
  auto* table = world().assets().load<MasterData::Localization>(MasterData::Localization::Path);
  ASSERT_NE(table, nullptr);
  const std::filesystem::path made = PAWPARADE_GENERATED_ASSET_DIR;
  for (int id = 1; id <= 100; ++id) {
    SCOPED_TRACE("animal " + std::to_string(id));
    EXPECT_EQ(offeredBy[id].size(), 1u) << testing::PrintToString(offeredBy[id]);
    for (int language = 1; language <= 3; ++language)
      EXPECT_NE(table->GetText("animal" + std::to_string(id), language), "") << "language " << language;
    EXPECT_NE(world().assets().load<engine::Sprite>("Animals/" + std::to_string(id) + "/face"), nullptr);
    for (const char* file : {"Walk.png", "Walk.anim.json", "PlayerParent.json"})
      EXPECT_TRUE(std::filesystem::exists(made / "Animals" / std::to_string(id) / file)) << file;
    ASSERT_LT(id, static_cast<int>(audio->voice.size()));
    EXPECT_NE(audio->voice[static_cast<std::size_t>(id)].get(), nullptr) << "no voice";
  }
  for (const auto& [id, steps] : offeredBy)
    EXPECT_TRUE(id >= 1 && id <= 100) << "a step offers animal " << id << ": " << testing::PrintToString(steps);
  // The herd's voices differ from each other and from the wasps', which once shared face 88.
  std::map<const engine::AudioClip*, int> owner;
  for (int id = 23; id <= 100; ++id) {
    const auto* clip = audio->voice[static_cast<std::size_t>(id)].get();
    EXPECT_TRUE(owner.emplace(clip, id).second) << "animals " << owner[clip] << " and " << id << " share a voice";
  }
  EXPECT_EQ(owner.count(audio->voice[126].get()), 0u) << "the wasps speak with an animal's voice";
}

struct Offer {
  const char* what;
  float x, y;                  // the save: just below the group's lead
  std::vector<int> flags;      // besides Biscuit's and the prologue's
  int flag;                    // the group's
  const char* firstStep;       // the lead's talk that plays
  std::vector<int> line;       // places 1 to 6 at the end
};
void PrintTo(const Offer& o, std::ostream* os) { *os << o.what; }

class HerdPlay : public testing::TestWithParam<Offer> {};

// Herd.input: continue, face the lead, talk, "yes" (and a second talk when the first had no choice).
TEST_P(HerdPlay, TheLeadOffersOnceItsTaskIsDoneAndTheGroupJoinsTogether) {
  const Offer& offer = GetParam();
  testing_support::TempDir dir;
  const auto result = testing_support::playField(dir, {"Herd", 800, offer.x, offer.y, offer.flags, 1, {}});
  const auto& dump = result.dump;
  EXPECT_THAT(result.problems, testing::IsEmpty());
  EXPECT_THAT(dump["loadErrors"], testing::IsEmpty());
  EXPECT_TRUE(result.logged(std::string(offer.firstStep) + "Eventstart"));
  const auto& game = dump["state"]["GameManager"];
  const bool joined = offer.line.front() != 1;
  EXPECT_EQ(game["flagID"][offer.flag], joined);
  // the last to join walks right behind the player, Biscuit (first in the save) after the group
  std::vector<int> line;
  for (int place = 1; place <= 6; ++place) line.push_back(game["animalID"][place]);
  EXPECT_THAT(line, testing::ElementsAreArray(offer.line));
  std::vector<std::string> followers, wanted;
  for (const auto& f : dump["state"]["MapManager"]["followers"]) followers.push_back(f["name"]);
  for (int id : offer.line)
    if (id > 0) wanted.push_back("Animal" + std::to_string(id));
  EXPECT_THAT(followers, testing::UnorderedElementsAreArray(wanted));
  bool standing = false;
  for (const auto& o : dump["objects"])
    standing = standing || (std::string(o).find("/Herd" + std::to_string(offer.flag)) != std::string::npos &&
                            std::string(o).find("Talk") == std::string::npos);
  EXPECT_EQ(standing, !joined) << "a group that joined has left its place";
  EXPECT_EQ(dump["state"]["MessageWindowManager"]["isOpen"], false);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, HerdPlay,
    testing::Values(
        // four in the village, once Biscuit walks with the player (the save's flag 43)
        Offer{"village", -260, -164, {}, 118, "Hello", {26, 25, 24, 23, 1, 0}},
        // five in the Bee garden, Peanut (10) among them, once the bear was met
        Offer{"beeGarden", 1316, -1008, {64}, 130, "Hello", {10, 70, 69, 68, 67, 1}},
        // the honeycomb not yet held: the hint only, and the group stays
        Offer{"beeGardenWaits", 1820, -944, {64}, 131, "Wait", {1, 0, 0, 0, 0, 0}},
        // the special one, with the board, the dial and the jewel lock solved
        Offer{"starlight", -1400, 1406, {72, 75, 76, 77}, 139, "Hello", {100, 1, 0, 0, 0, 0}},
        // the jewel lock still shut: only the hint, twice, and nobody joins
        Offer{"starlightWaits", -1400, 1406, {75, 76, 77}, 139, "Wait", {1, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<Offer>& i) { return std::string(i.param.what); });

struct Line {
  const char* what;
  std::vector<int> missing;  // ids of 1 to 100 left out of the save
  bool all;
};
void PrintTo(const Line& l, std::ostream* os) { *os << l.what; }

class EveryAnimal : public testing::TestWithParam<Line> {};

TEST_P(EveryAnimal, OnlyASaveWithAllHundredMeetsTheTrueEnding) {
  testing_support::TempDir dir;
  {
    engine::PreferenceStore store(dir.path());
    int place = 1;
    for (int id = 1; id <= 100; ++id)
      if (std::find(GetParam().missing.begin(), GetParam().missing.end(), id) == GetParam().missing.end())
        store.setInt("P" + std::to_string(place++), id);
    store.setInt("ST", 1);
    ASSERT_TRUE(store.flush());
  }
  engine::PreferenceStore store(dir.path());
  engine::World world;
  world.setService<engine::PreferenceStore>(&store);
  auto* game = Game::GameManager::GetInstance();
  game->DataLoad();
  EXPECT_EQ(game->allAnimalsJoined(), GetParam().all);
}

INSTANTIATE_TEST_SUITE_P(Saves, EveryAnimal,
                         testing::Values(Line{"all", {}, true}, Line{"noSpecial", {100}, false},
                                         Line{"oneOfTheHerdMissing", {57}, false}),
                         [](const testing::TestParamInfo<Line>& i) { return std::string(i.param.what); });

}  // namespace
