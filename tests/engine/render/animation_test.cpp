// The animation controller: states from a table file, played by name from the start or from a
// normalised time, at a playback speed; property tracks; and what bad tables and names do.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/image.hpp"
#include "render_fixture.hpp"

using engine::Animator;
using engine::Rgba8;

namespace {

// Four frames of a strip, each a different colour, so the frame on show can be read back.
constexpr Rgba8 kFrames[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// Sets up a door with a four-frame sprite strip, a sheet and a table of states, then checks what
// an Animator does with them. The table's frames set the sprite of a renderer on the animator's
// own object, while its tracks set properties there or on a child found by path. play() applies a
// pose at once and step() moves time on, so tests alternate the two and read the result back
// through shownFrame(), the transforms or the colour. SetUp() writes the files before it loads the
// table that refers to them.
class Animation : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    // Four 16-pixel cells side by side: frame f covers x from 16f to 16f + 15, so frame 3 starts
    // at 48.
    auto strip = engine::ImageData::create(64, 16);
    for (int f = 0; f < 4; ++f)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) strip->set(f * 16 + x, y, kFrames[f]);
    std::string why;
    ASSERT_TRUE(engine::saveImagePng(*strip, assetDir.path() / "Door.png", &why)) << why;
    assetDir.write("Door.sheet.json", R"({"grid": {"cell": [16, 16], "name": "door_{0}"}})");
    // Open lasts 4 × 0.25 = 1 s and Spin 2 × 0.5 = 1 s, so in these states normalised time and
    // seconds at speed 1 are the same number.
    assetDir.write("Door.anim.json", R"({
      "sheet": "Door",
      "defaultState": "Closed",
      "states": {
        "Closed": {"loop": false, "frames": ["door_0"]},
        "Open":   {"loop": false, "frames": [{"sprite": "door_0", "duration": 0.25}, {"sprite": "door_1", "duration": 0.25},
                                             {"sprite": "door_2", "duration": 0.25}, {"sprite": "door_3", "duration": 0.25}]},
        "Spin":   {"loop": true, "frames": [{"sprite": "door_1", "duration": 0.5}, {"sprite": "door_2", "duration": 0.5}]},
        "Fade":   {"loop": false, "tracks": [
                     {"property": "color.a", "keys": [[0, 1], [1, 0]]},
                     {"path": "Knob", "property": "position", "keys": [[0, [0, 0]], [1, [10, -4]]]},
                     {"path": "Knob", "property": "scale", "keys": [[0, 1], [1, 3]]},
                     {"path": "Knob", "property": "active", "keys": [[0, true], [0.5, false]]}]}
      }
    })");
    door_ = world().createObject("Door");
    renderer_ = door_->addComponent<engine::SpriteRenderer>();
    // The name and the parent both matter: the Fade tracks find this object by the path "Knob"
    // from the door.
    knob_ = world().createObject("Knob", door_);
    anim_ = door_->addComponent<Animator>();
    anim_->controller = world().assets().load<engine::AnimationTable>("Door");
    ASSERT_TRUE(anim_->controller);
    anim_->awake();  // the table was set after the component woke, as a scene file would have
  }

  // Which of the four frames the renderer shows.
  int shownFrame() const {
    engine::Sprite* s = renderer_->sprite.get();
    // No expected frame is -1, so a missing sprite fails the comparison instead of crashing.
    if (!s) return -1;
    return s->rect().x / 16;
  }

  engine::GameObject* door_ = nullptr;
  engine::GameObject* knob_ = nullptr;
  engine::SpriteRenderer* renderer_ = nullptr;
  Animator* anim_ = nullptr;
};

TEST_F(Animation, PlayFromTheStartOrFromANormalisedTime) {
  struct Case {
    float normalizedTime;
    // With 0.25 per frame, 0.3 falls in frame 1, and 0.5, right on a boundary, belongs to the
    // frame that starts there. 1 stays on the last frame instead of running past it.
    int frame;
  } cases[] = {{0, 0}, {0.3f, 1}, {0.5f, 2}, {0.99f, 3}, {1, 3}};
  for (const Case& c : cases) {
    // The pose is checked before and after a step, because play() shows it immediately and the
    // first step afterwards must not move it on.
    anim_->play("Open", c.normalizedTime);
    EXPECT_EQ(shownFrame(), c.frame) << "at once, at " << c.normalizedTime;
    step();
    EXPECT_EQ(shownFrame(), c.frame) << "in the frame it was played, at " << c.normalizedTime;
  }
}

TEST_F(Animation, TimeRunsAtThePlaybackSpeed) {
  anim_->play("Open");
  step();    // the frame it was played in holds its pose
  step(15);  // a quarter of a second
  EXPECT_EQ(shownFrame(), 1);
  anim_->speed = 2;
  // 15 frames at double speed add 0.5 s to the 0.25 s already played; 0.75 is where the last frame
  // starts, so the state is not finished yet.
  step(15);  // another half second's worth
  EXPECT_EQ(shownFrame(), 3);
  EXPECT_FALSE(anim_->finished());
  step(60);
  EXPECT_TRUE(anim_->finished());
  EXPECT_EQ(shownFrame(), 3) << "a state that plays once stays on its last frame";
  // Normalised time goes on counting past 1 after the end, although the pose stays on the last
  // frame.
  EXPECT_GT(anim_->normalizedTime(), 1.0f);
  anim_->speed = 0;
  anim_->play("Open", 0.5f);
  step(30);
  EXPECT_EQ(shownFrame(), 2) << "speed 0 holds the pose";
}

TEST_F(Animation, LoopingStatesWrap) {
  anim_->play("Spin");
  EXPECT_EQ(shownFrame(), 1);
  // One step holds the first pose, then 30 at 60 a second make 0.5 s, the start of the second
  // frame. The next 30 reach 1 s and wrap.
  step(1 + 30);
  EXPECT_EQ(shownFrame(), 2);
  step(30);
  EXPECT_EQ(shownFrame(), 1);
  anim_->play("Spin", 1);
  EXPECT_EQ(shownFrame(), 1) << "normalised time 1 of a loop is its start again";
}

TEST_F(Animation, TracksMoveColourPositionScaleAndActive) {
  knob_->addComponent<engine::SpriteRenderer>();
  // Halfway between the keys, alpha is 0.5, the position (5, -2) and the scale 1 + 2 × 0.5 = 2. No
  // step is needed, as play() applies the tracks itself.
  anim_->play("Fade", 0.5f);
  EXPECT_NEAR(renderer_->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(knob_->transform().localPosition().x, 5, 1e-4);
  EXPECT_NEAR(knob_->transform().localPosition().y, -2, 1e-4);
  EXPECT_NEAR(knob_->transform().localScale().x, 2, 1e-4);
  EXPECT_FALSE(knob_->activeSelf()) << "the active track steps at 0.5";
  // Before the key at 0.5 the value is still true, so going back must switch the knob on again
  // after the track switched it off.
  anim_->play("Fade", 0.25f);
  EXPECT_TRUE(knob_->activeSelf());
  anim_->play("Fade", 1);
  EXPECT_NEAR(renderer_->color.a, 0, 1e-4);
}

TEST_F(Animation, TheDefaultStatePlaysOnWaking) {
  // No test code has called play() here; the awake() in SetUp() started this state.
  EXPECT_EQ(anim_->currentState(), "Closed");
  EXPECT_EQ(shownFrame(), 0);
}

TEST_F(Animation, UnknownStatesAreLoggedWithObjectAndTable) {
  // Spin is not the default state, so a fall back to Closed after the bad name would be noticed.
  anim_->play("Spin");
  anim_->play("Opne");
  EXPECT_EQ(anim_->currentState(), "Spin") << "the state playing goes on";
  EXPECT_FALSE(logged(engine::LogLevel::Error, {"Door", "\"Door\"", "Opne"}).empty());
  // This animator never gets a controller, so play() has no table to search and logs an error that
  // names the object.
  auto* bare = world().createObject("Bare")->addComponent<Animator>();
  bare->play("Open");
  bare->play("Open");
  EXPECT_FALSE(logged(engine::LogLevel::Error, {"Bare", "no animation table"}).empty());
}

// The animator keeps what its states reach from frame to frame; after components and objects
// come, go, change names or move, it must reach what a fresh look-up would find.
TEST_F(Animation, FramesAndTracksReachWhatIsThereNow) {
  // One loop of the frames takes 0.1 s. A case runs at most five steps, the first holding the
  // pose, so about 0.067 s passes and x has no chance to wrap back to 0 between the comparisons.
  assetDir.write("Wave.anim.json", R"({"sheet": "Door", "defaultState": "Wave", "states": {
    "Wave": {"loop": true, "frames": [{"sprite": "door_1", "duration": 0.05}, {"sprite": "door_2", "duration": 0.05}],
             "tracks": [{"path": "Arm/Hand", "property": "position.x", "keys": [[0, 0], [1, 10]]}]}}})");
  // Plain pointers to objects the world owns; after a change that destroys the hand, p.hand must
  // not be used again.
  struct Puppet {
    engine::GameObject *root, *arm, *hand;
  };
  struct Case {
    const char* what;
    // These decide what the puppet is built with before the change. With twoHands, a second "Hand"
    // goes under the same arm, and the track must drive the first.
    bool withRenderer, withImage, twoHands;
    // Makes the change; answers the hand the track should move from now on (null: none), and
    // the component whose sprite the frames should set.
    std::function<std::pair<engine::GameObject*, engine::Component*>(Puppet&)> change;
  };
  auto spriteOf = [](engine::Component* c) -> engine::Sprite* {
    if (auto* r = dynamic_cast<engine::SpriteRenderer*>(c)) return r->sprite.get();
    // Anything that is not a SpriteRenderer is taken to be an Image without a check, so a case may
    // answer only with one of these two.
    return static_cast<engine::Image*>(c)->sprite.get();
  };
  using Answer = std::pair<engine::GameObject*, engine::Component*>;
  const Case cases[] = {
      {"the hand renamed", true, false, false,
       [](Puppet& p) {
         p.hand->setName("Paw");
         // The renderer is added before the animator, so it is component 0; an image added beside
         // it is component 1.
         return Answer{nullptr, p.root->component(0)};
       }},
      {"the hand renamed, another given its name", true, false, false,
       [this](Puppet& p) {
         p.hand->setName("Paw");
         return Answer{world().createObject("Hand", p.arm), p.root->component(0)};
       }},
      {"the hand destroyed, a new one made", true, false, false,
       [this](Puppet& p) {
         world().destroy(p.hand);
         // This step lets the destruction take effect and runs the animator once with no hand to
         // find, before a new one appears.
         step();
         return Answer{world().createObject("Hand", p.arm), p.root->component(0)};
       }},
      {"the first of two hands destroyed", true, false, true,
       [this](Puppet& p) {
         world().destroy(p.hand);
         // Destroying takes effect later, in the step, so the destroyed hand is still child 0 here
         // and the one that remains is child 1.
         return Answer{p.arm->child(1), p.root->component(0)};
       }},
      {"the arm moved away", true, false, false,
       [this](Puppet& p) {
         // The hand keeps its name and its parent, but "Arm" is no longer under the root, so the
         // path breaks at its first part.
         p.arm->setParent(world().findObject("Elsewhere"));
         return Answer{nullptr, p.root->component(0)};
       }},
      {"the renderer destroyed, another added", true, false, false,
       [this](Puppet& p) {
         engine::Component* old = p.root->component(0);
         // The new renderer is added while the old one is still there, so the animator has to move
         // over to it once the old one goes.
         auto* next = p.root->addComponent<engine::SpriteRenderer>();
         world().destroy(old);
         return Answer{p.hand, next};
       }},
      {"the renderer destroyed, the image left", true, true, false,
       [this](Puppet& p) {
         world().destroy(p.root->component(0));
         // Component 0 is still in the list until the next step, so the image is still at index 1.
         return Answer{p.hand, p.root->component(1)};
       }},
      {"a renderer added beside the image", false, true, false,
       [](Puppet& p) { return Answer{p.hand, p.root->addComponent<engine::SpriteRenderer>()}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Puppet p{world().createObject("Puppet"), nullptr, nullptr};
    // Made for every case and destroyed at its end, so that findObject() has just one to find.
    world().createObject("Elsewhere");
    if (c.withRenderer) p.root->addComponent<engine::SpriteRenderer>();
    if (c.withImage) p.root->addComponent<engine::Image>();
    p.arm = world().createObject("Arm", p.root);
    p.hand = world().createObject("Hand", p.arm);
    if (c.twoHands) world().createObject("Hand", p.arm);
    auto* a = p.root->addComponent<Animator>();
    a->controller = world().assets().load<engine::AnimationTable>("Wave");
    a->play("Wave");
    step(3);
    // Shows that the track had reached the old hand before the change; without that, the checks
    // below would prove nothing about letting go of it.
    ASSERT_GT(p.hand->transform().localPosition().x, 0);
    engine::Ref<engine::GameObject> oldHand = p.hand;  // a change may destroy it
    auto [hand, shows] = c.change(p);
    // Both positions are read after the change and before the step, so the comparisons see only
    // what that one frame did.
    float oldX = oldHand ? oldHand->transform().localPosition().x : 0;
    float handX = hand ? hand->transform().localPosition().x : 0;
    // The very next frame already reaches what is there now.
    step();
    if (hand) EXPECT_GT(hand->transform().localPosition().x, handX) << "the track moves the hand there now";
    // When the change leaves the same hand in place, old equals hand and it is meant to move, so
    // this check is skipped.
    if (engine::GameObject* old = oldHand.get(); old && old != hand)
      EXPECT_EQ(old->transform().localPosition().x, oldX) << "the track left the old hand";
    ASSERT_NE(shows, nullptr);
    EXPECT_NE(spriteOf(shows), nullptr) << "the frames reach the renderer there now";
    // The step after these calls completes the destruction, so the next case can use the same
    // names without finding leftovers.
    world().destroy(p.root);
    world().destroy(world().findObject("Elsewhere"));
    step();
  }
}

TEST_F(Animation, FramesDriveAUiImageToo) {
  auto* o = world().createObject("Icon");
  auto* img = o->addComponent<engine::Image>();
  auto* a = o->addComponent<Animator>();
  // Two animators share one loaded table here. This object has no SpriteRenderer, so the frames
  // must go to its Image; time 1 shows the last frame, at x = 3 × 16 = 48.
  a->controller = anim_->controller;
  a->play("Open", 1);
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite->rect().x, 48);
}

TEST(AnimationTrack, KeysAtTheEndsOfTheFloatRangeBlendToFiniteValues) {
  engine::PropertyTrack track;
  // The keys lie 6e38 apart, more than a float can hold (about 3.4e38), so a blend that first
  // subtracts them in float would give infinity. Weighting each key stays finite: at 0.75, 0.25 ×
  // 3e38 - 0.75 × 3e38 = -1.5e38.
  track.keys = {{0, {3e38f, -3e38f, 1, 1}}, {1, {-3e38f, 3e38f, 1, 1}}};
  struct Case {
    float time, x, y;
  } cases[] = {{0, 3e38f, -3e38f}, {0.5f, 0, 0}, {0.75f, -1.5e38f, 1.5e38f}, {1, -3e38f, 3e38f}};
  for (const Case& c : cases) {
    float v[4] = {};
    track.sample(c.time, v);
    EXPECT_FLOAT_EQ(v[0], c.x) << "at " << c.time;
    EXPECT_FLOAT_EQ(v[1], c.y) << "at " << c.time;
  }
}

TEST_F(Animation, BadTablesSayWhereTheyAreWrong) {
  // 300 levels, past the limit of 256. The string must outlive the cases, because the last one
  // keeps only its c_str().
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // The number cases probe two limits: 1e39 fits a double but not a float, so the table reports
  // the place where it stands, while 1e309 is too large even for a double and is reported as a
  // number overflow.
  struct Case {
    const char* text;
    const char* where;
  } cases[] = {
      {R"({"states": {}})", "states"},
      {R"({"states": {"A": {"frames": ["x"]}}})", "states.A.frames[0]"},
      {R"({"sheet": "Door", "states": {"A": {"frames": ["door_0"], "speed": 2}}})",
       "states.A.speed"},
      {R"({"states": {"A": {"tracks": [{"property": "colour", "keys": [[0, 1]]}]}}})",
       "states.A.tracks[0].property"},
      {R"({"states": {"A": {"tracks": [{"property": "alpha", "keys": [[1, 1], [0, 0]]}]}}})",
       "states.A.tracks[0].keys[1]"},
      {R"({"states": {"A": {"length": 1}}, "defaultState": "B"})", "defaultState"},
      {R"({"states": {"A": {"frames": ["../../etc/passwd"]}}})", "states.A.frames[0]"},
      {R"({"states": )", "malformed"},
      {R"({"states": {"A": {"length": 1e309}}})", "number overflow"},
      // Beyond the float range: read as infinity, two such keys would blend into NaN.
      {R"({"states": {"A": {"tracks": [{"property": "alpha", "keys": [[0, 1e39], [1, -1e39]]}]}}})",
       "states.A.tracks[0].keys[0]: number out of range"},
      {R"({"states": {"A": {"tracks": [{"property": "position", "keys": [[0, [0, -1e39]]]}]}}})",
       "states.A.tracks[0].keys[0]: number out of range"},
      {R"({"states": {"A": {"tracks": [{"property": "alpha", "keys": [[0, 1], [1e39, 0]]}]}}})",
       "states.A.tracks[0].keys[1]"},
      {R"({"states": {"A": {"length": 1e39}}})", "states.A.length"},
      {R"({"frameDuration": 1e39, "states": {"A": {"length": 1}}})", "frameDuration"},
      {R"({"states": {"A": {"frames": [{"sprite": "Nowhere/pic", "duration": 1e39}]}}})",
       "states.A.frames[0].duration"},
      {deep.c_str(), "nested more than 256"},
  };
  for (const Case& c : cases) {
    std::string why;
    // The text comes from memory and the file name is only a label, which must still appear in the
    // reason together with the place of the error.
    auto t = engine::AnimationTable::parse(c.text, "T.anim.json", world().assets(), why);
    EXPECT_FALSE(t) << c.text;
    EXPECT_NE(why.find("T.anim.json"), std::string::npos) << why;
    EXPECT_NE(why.find(c.where), std::string::npos) << why;
  }
}

TEST_F(Animation, AMissingFrameImageDrawsAPlaceholder) {
  std::string why;
  // Unlike the errors above, a well-formed name whose image does not exist does not fail the
  // table: parse() succeeds, the frame gets a placeholder, and the log names both the table and
  // the image.
  auto t = engine::AnimationTable::parse(R"({"states": {"A": {"frames": ["Nowhere/pic"]}}})",
                                         "T.anim.json", world().assets(), why);
  ASSERT_TRUE(t) << why;
  ASSERT_TRUE(t->states[0].frames[0].sprite);
  EXPECT_TRUE(t->states[0].frames[0].sprite->isPlaceholder());
  EXPECT_FALSE(logged(engine::LogLevel::Error, {"T.anim.json", "Nowhere/pic"}).empty());
}

}  // namespace
