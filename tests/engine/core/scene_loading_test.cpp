// Scene and template files: what a good file builds, and what each kind of bad file reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing::HasSubstr;

namespace Fixture {

enum class Mode { Idle, Walk, Run };

// A key missing from the file leaves its member at the default: {"high": 99} gives low 0 and high
// 99.
struct Range {
  int low = 0;
  int high = 10;
  template <class V>
  void fields(V& v) {
    v("low", low);
    v("high", high);
  }
};

// Global because awake has no way to reach the fixture. It outlives single tests, so the fixture
// sets it back to 0.
int gAwakeCount = 0;

class Holder : public Component {
 public:
  float speed = 1.5f;
  int count = 3;
  std::string label = "none";
  Mode mode = Mode::Idle;
  engine::Vector3 offset;
  engine::Color tint;
  std::vector<int> list;
  std::vector<bool> flags;
  Range range;
  std::optional<std::string> animationName;
  Ref<GameObject> target;
  // A reference to a transform or component is written as the path of the object that has it, and
  // the member's type decides what is picked there: "Map" yields Map's transform for anchor,
  // "Map/Door" yields Door's Holder for partner.
  Ref<engine::Transform> anchor;
  Ref<Holder> partner;

  // What the component saw when it woke, to prove configuration came first.
  std::string targetAtAwake;
  float speedAtAwake = 0;

  // One list serves both directions: the loader fills the members through it and fieldsToJson
  // reads them through it. The names are the keys in the files and appear in error messages, as in
  // "Test.Holder.speed", so renaming one changes both.
  template <class V>
  void fields(V& v) {
    v("speed", speed);
    v("count", count);
    v("label", label);
    v("mode", mode);
    v("offset", offset);
    v("tint", tint);
    v("list", list);
    v("flags", flags);
    v("range", range);
    v("animationName", animationName);
    v("target", target);
    v("anchor", anchor);
    v("partner", partner);
  }

  // Copies the state at wake time, because a look after the load could not tell an early binding
  // from a late one.
  void awake() override {
    ++gAwakeCount;
    speedAtAwake = speed;
    targetAtAwake = target ? target->path() : "(null)";
  }
};

}  // namespace Fixture

template <>
struct engine::EnumNames<Fixture::Mode> {
  // Listed in the order of Mode, so that "Walk" stands at index 1 like Mode::Walk. A new
  // enumerator needs its name at the same place and a larger array size.
  static constexpr std::array<const char*, 3> names{"Idle", "Walk", "Run"};
};

PAWPARADE_REGISTER_COMPONENT(Fixture::Holder, "Test.Holder");

namespace {

class SceneLoading : public testing_support::WorldFixture {
 protected:
  SceneLoading() {
    world().assets().setRoot(dir_.path());
    Fixture::gAwakeCount = 0;
  }

  // With the default name the file is Scenes/Case.json, which the bad-file checks expect in the
  // message. A test that loads two scenes passes another name for one of them.
  engine::LoadResult loadText(const std::string& text, const std::string& name = "Case") {
    dir_.write("Scenes/" + name + ".json", text);
    return world().loadScene(name);
  }
  testing_support::TempDir dir_;
};

TEST_F(SceneLoading, BuildsObjectsFieldsAndReferences) {
  // Player's references point to Map, which comes later in the file, so they cannot be resolved
  // while Player is being read; binding has to wait until the objects exist.
  auto r = loadText(R"({
    // comments are allowed, for authors
    "objects": [
      {"name": "Player", "tag": "Player", "position": [10, 20], "rotation": 90, "scale": 2,
       "components": [{"type": "Test.Holder", "fields": {
          "speed": 4, "count": 7, "label": "hi", "mode": "Run", "offset": [1, 2, 3],
          "tint": "#FF000080", "list": [1, 2, 3], "flags": [true, false], "range": {"high": 99},
          "animationName": "", "target": "Map/Door", "anchor": "Map", "partner": "Map/Door"}}],
       "children": [{"name": "Shadow", "active": false}]},
      {"name": "Map", "children": [
        {"name": "Door", "layer": 3, "components": [{"type": "Test.Holder", "enabled": false}]}]}
    ]})");
  ASSERT_TRUE(r) << r.message();
  GameObject* player = world().findObject("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->transform().position(), (engine::Vector3{10, 20, 0}));
  EXPECT_NEAR(player->transform().eulerAngles().z, 90, 1e-3);
  EXPECT_EQ(player->transform().localScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_FALSE(player->find("Shadow")->activeSelf());
  auto* h = player->getComponent<Fixture::Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->speed, 4);
  EXPECT_EQ(h->count, 7);
  EXPECT_EQ(h->label, "hi");
  EXPECT_EQ(h->mode, Fixture::Mode::Run);
  EXPECT_EQ(h->offset, (engine::Vector3{1, 2, 3}));
  // The last hex pair is alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(h->list, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(h->flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(h->range.low, 0);
  EXPECT_EQ(h->range.high, 99);
  EXPECT_EQ(h->animationName, std::optional<std::string>(""));
  GameObject* door = world().findObject("Map/Door");
  EXPECT_EQ(h->target.get(), door);
  EXPECT_EQ(h->anchor.get(), &world().findObject("Map")->transform());
  EXPECT_EQ(h->partner.get(), door->getComponent<Fixture::Holder>());
  EXPECT_FALSE(door->getComponent<Fixture::Holder>()->enabled());
  EXPECT_EQ(door->layer(), 3);
  // References were bound before anything woke.
  EXPECT_EQ(h->targetAtAwake, "Map/Door");
  // Both Holders woke, the one on Door included: "enabled": false does not hold back awake.
  EXPECT_EQ(Fixture::gAwakeCount, 2);
}

TEST_F(SceneLoading, FieldsWrittenOutLoadBackTheSame) {
  auto r = loadText(R"({"objects": [
      {"name": "A", "components": [{"type": "Test.Holder", "fields": {
         "speed": 2.5, "mode": "Walk", "list": [4], "range": {"low": 1}, "target": "B", "partner": "B#1"}}]},
      {"name": "B", "components": [{"type": "Test.Holder"}, {"type": "Test.Holder", "fields": {"count": 9}}]}]})");
  ASSERT_TRUE(r) << r.message();
  engine::Json written = engine::fieldsToJson(*world().findObject("A")->getComponent<Fixture::Holder>());
  EXPECT_EQ(written["mode"], "Walk");
  EXPECT_EQ(written["target"], "B");
  // The number after # counts from 0, so "B#1" is B's second Holder. A plain "B" would not tell
  // the two apart.
  EXPECT_EQ(written["partner"], "B#1");
  // In these braces a list of pairs that start with a string becomes an object and other lists
  // become arrays, hence the extra layer around the components. B needs two Holders again, or
  // "B#1" would lead nowhere.
  engine::Json scene = {{"objects", {{{"name", "A"}, {"components", {{{"type", "Test.Holder"}, {"fields", written}}}}},
                                     {{"name", "B"}, {"components", {{{"type", "Test.Holder"}}, {{"type", "Test.Holder"}}}}}}}};
  ASSERT_TRUE(loadText(scene.dump(), "Again"));
  auto* again = world().findObject("A")->getComponent<Fixture::Holder>();
  EXPECT_EQ(engine::fieldsToJson(*again), written);
  EXPECT_EQ(again->partner.get(), world().findObject("B")->getComponents<Fixture::Holder>()[1]);
}

// The template's inner path starts with its own root, "Sign/Text", yet the instances are named
// SignA and SignB. The path therefore belongs to the template, and each copy's reference has to
// move to its own Text.
TEST_F(SceneLoading, TemplateInstancesWithOverrides) {
  dir_.write("Templates/Sign.json", R"({"objects": [{"name": "Sign", "components": [
      {"type": "Test.Holder", "fields": {"label": "plain", "target": "Sign/Text"}}],
      "children": [{"name": "Text"}]}]})");
  auto r = loadText(R"({"objects": [
      {"name": "SignA", "template": "Templates/Sign", "position": [5, 0]},
      {"name": "SignB", "template": "Templates/Sign",
       "overrides": [{"type": "Test.Holder", "fields": {"label": "special", "partner": "SignA"}}]}]})");
  ASSERT_TRUE(r) << r.message();
  auto* a = world().findObject("SignA")->getComponent<Fixture::Holder>();
  auto* b = world().findObject("SignB")->getComponent<Fixture::Holder>();
  EXPECT_EQ(a->label, "plain");
  EXPECT_EQ(b->label, "special");
  // Each instance's inner reference points into its own copy.
  EXPECT_EQ(a->target.get(), world().findObject("SignA/Text"));
  EXPECT_EQ(b->target.get(), world().findObject("SignB/Text"));
  // Override paths are read from the scene, not the template, so "SignA" reaches the sibling
  // instance. Fields the override does not name, such as target, keep what the template gave them.
  EXPECT_EQ(b->partner.get(), a);
  EXPECT_EQ(world().findObject("SignA")->transform().position().x, 5);
}

// Holds bare pointers and owns nothing, so the texts must last through the run. Literals do, and
// so does the namespace-level kDeepScene, whose c_str() is passed in.
struct BadFile {
  const char* what;
  const char* text;
  const char* objectPath;  // expected in the message ("" for file-level problems)
  const char* field;
  const char* reason;
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

// Ten thousand nested children: the builder walks them recursively.
const std::string kDeepScene = [] {
  // The opening and closing parts grow together, so the text is balanced JSON and its depth alone
  // is wrong: 10000 levels against a limit of 256.
  std::string open, close;
  for (int i = 0; i < 10000; ++i) {
    open += R"({"name": "N", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + close + "]}";
}();

class BadFiles : public SceneLoading, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, AreReportedWithPlaceAndReasonAndBuildNothing) {
  const BadFile& c = GetParam();
  dir_.write("Templates/Loop.json", R"({"objects": [{"name": "L", "template": "Templates/Loop"}]})");
  // A good scene is loaded first; a failed load must leave it as it was.
  ASSERT_TRUE(loadText(R"({"objects": [{"name": "Before"}]})", "Good"));
  Fixture::gAwakeCount = 0;
  auto r = loadText(c.text);
  ASSERT_FALSE(r) << c.what;
  std::string m = r.message();
  EXPECT_THAT(m, HasSubstr("Scenes/Case.json")) << c.what;
  EXPECT_THAT(m, HasSubstr(c.objectPath)) << c.what;
  EXPECT_THAT(m, HasSubstr(c.field)) << c.what;
  EXPECT_THAT(m, HasSubstr(c.reason)) << c.what;
  EXPECT_EQ(Fixture::gAwakeCount, 0) << c.what;
  // A failed load is all or nothing: the previous scene is still there and no object from the bad
  // file was added. The last check includes inactive objects, so a half-built one cannot hide.
  EXPECT_NE(world().findObject("Before"), nullptr) << c.what;
  EXPECT_EQ(world().findObject("A"), nullptr) << c.what;
  EXPECT_EQ(world().findObjectOfType<Fixture::Holder>(true), nullptr) << c.what;
}

// The numbers are chosen to fail at different stages. 1e309 exceeds a double (about 1.8e308), so
// parsing itself fails and there is no object to name. 1e39 fits a double but not a float (about
// 3.4e38), so the error carries object and field. The layer 4294967297 is 2^32 + 1, which would
// turn into a plausible 1 if cut to 32 bits. List errors count from 0: the 2.5 in [1, 2.5] is
// list[1].
INSTANTIATE_TEST_SUITE_P(
    Loader, BadFiles,
    testing::Values(
        BadFile{"malformed JSON", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "", "", "malformed JSON at line 2"},
        BadFile{"a number too large for a double",
                R"({"objects": [{"name": "A", "position": [1e309, 0, 0]}]})", "", "",
                "number overflow parsing '1e309'"},
        BadFile{"nested too deep", kDeepScene.c_str(), "", "", "nested more than 256 levels deep"},
        BadFile{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Test.Nope"}]}]})", "A",
                "components[0].type", "unknown component type \"Test.Nope\""},
        BadFile{"unknown field",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"sped": 1}}]}]})",
                "A", "Test.Holder.sped", "unknown field"},
        BadFile{"wrong type",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
                   {"type": "Test.Holder", "fields": {"speed": "fast"}}]}]}]})",
                "A/B", "Test.Holder.speed", "expected a number"},
        BadFile{"wrong type in a list",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"list": [1, 2.5]}}]}]})",
                "A", "Test.Holder.list[1]", "expected a whole number"},
        BadFile{"a position beyond a float's range",
                R"({"objects": [{"name": "A", "position": [1e39, 0]}]})", "A", "position",
                "expected [x, y]"},
        BadFile{"a scale beyond a float's range", R"({"objects": [{"name": "A", "scale": -1e39}]})",
                "A", "scale", "number out of range"},
        BadFile{"a float field beyond a float's range",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"speed": 1e39}}]}]})",
                "A", "Test.Holder.speed", "number out of range"},
        BadFile{"a whole number beyond any integer",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"list": [1e30]}}]}]})",
                "A", "Test.Holder.list[0]", "number out of range"},
        BadFile{"unknown enum name",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"mode": "Fly"}}]}]})",
                "A", "Test.Holder.mode", "unknown value"},
        BadFile{"dangling reference",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"target": "Map/Gone"}}]}]})",
                "A", "Test.Holder.target", "reference \"Map/Gone\" leads nowhere"},
        BadFile{"reference to a missing component",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"partner": "B"}}]},
                               {"name": "B"}]})",
                "A", "Test.Holder.partner", "has no such component"},
        BadFile{"ambiguous path",
                R"({"objects": [{"name": "A", "components": [{"type": "Test.Holder", "fields": {"target": "M/Twin"}}]},
                               {"name": "M", "children": [{"name": "Twin"}, {"name": "Twin"}]}]})",
                "A", "Test.Holder.target", "two siblings are named \"Twin\""},
        BadFile{"layer beyond the int range", R"({"objects": [{"name": "A", "layer": 4294967297}]})", "A",
                "layer", "expected a whole number 0"},
        BadFile{"unknown object key", R"({"objects": [{"name": "A", "colour": "red"}]})", "A", "colour", "unknown key"},
        BadFile{"missing name", R"({"objects": [{"tag": "Player"}]})", "(top level)", "name", "non-empty name"},
        BadFile{"missing template", R"({"objects": [{"name": "A", "template": "Templates/None"}]})", "A",
                "template", "not found"},
        BadFile{"unsafe template path", R"({"objects": [{"name": "A", "template": "../outside"}]})", "A",
                "template", "contains \"..\""},
        BadFile{"template containing itself", R"({"objects": [{"name": "A", "template": "Templates/Loop"}]})",
                "A", "template", "contains an instance of itself"},
        BadFile{"no object list", R"({"things": []})", "", "objects", "expected a list of objects"}),
    [](const testing::TestParamInfo<BadFile>& info) {
      std::string n = info.param.what;
      // GoogleTest accepts letters, digits and underscores in a test name, so "unknown type"
      // becomes unknown_type. Labels must stay distinct after this replacement, since duplicate
      // names are rejected. The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(SceneLoading, ALinkOutOfTheContentFolderIsRefusedAndOneInsideIsFollowed) {
  const std::filesystem::path content = dir_.path() / "content";
  world().assets().setRoot(content);
  dir_.write("Secret.json", R"({"objects": [{"name": "Secret"}]})");
  dir_.write("content/Scenes/Real.json", R"({"objects": [{"name": "Real"}]})");
  // The link's target exists and holds a good scene, so a refusal cannot come from a missing or
  // broken file. Both links are made after the writes, because the Scenes folder must exist by
  // then.
  std::filesystem::create_symlink(dir_.path() / "Secret.json", content / "Scenes/Leak.json");
  std::filesystem::create_symlink(content / "Scenes/Real.json", content / "Scenes/Alias.json");

  auto leak = world().loadScene("Leak");
  ASSERT_FALSE(leak);
  EXPECT_THAT(leak.message(), HasSubstr("leads outside its content folder"));
  EXPECT_EQ(world().findObject("Secret"), nullptr);
  ASSERT_TRUE(world().loadScene("Alias"));
  EXPECT_NE(world().findObject("Real"), nullptr);
}

TEST_F(SceneLoading, RefusedSceneNameOpensNothing) {
  auto r = world().loadScene("../etc/passwd");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message(), HasSubstr("refused asset path"));

  // Control bytes in a refused path are shown escaped, never written raw to a terminal or a log.
  using namespace std::string_literals;
  // The s suffix keeps the literal's full length; taken as a plain C string it would end at \0 and
  // the name would arrive as "Scenes/A".
  auto nul = world().loadScene("Scenes/A\0\x1b[2Jb"s);
  ASSERT_FALSE(nul);
  // The expected text is a raw string, so \x00 and \x1b are the visible characters of the escaped
  // form, not the control bytes.
  EXPECT_THAT(nul.message(), HasSubstr(R"(refused asset path "Scenes/A\x00\x1b[2Jb": contains a NUL)"));
}

}  // namespace
