// The frame order and the component lifecycle, each rule with a small scene built in code.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Routine;
using testing::ElementsAre;

namespace {

// Records every call as "name.hook@frame" into a shared trace.
class Probe : public Component {
 public:
  Probe(std::vector<std::string>* trace, std::string label) : trace_(trace), label_(std::move(label)) {}
  // Runs after the update entry is written, so whatever it triggers lands later in the trace than
  // this probe's own "update".
  std::function<void(Probe&)> onUpdate;

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    note("update");
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  // The frame number is read when the hook runs. Before the first step it is 0, so a component
  // added during setup logs "a.awake@0" and its first update logs "a.update@1".
  void note(const std::string& hook) {
    trace_->push_back(label_ + "." + hook + "@" + std::to_string(world().time().frameCount));
  }

 private:
  std::vector<std::string>* trace_;
  std::string label_;
};

class Lifecycle : public testing_support::WorldFixture {
 protected:
  std::vector<std::string> trace;
  Probe* probe(GameObject* o, const std::string& label) { return o->addComponent<Probe>(&trace, label); }
  // rfind with position 0 can match at the very start and nowhere else. Keep the dot in the
  // prefix: "t." selects one label, while "t.update" narrows it to one hook.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& t : trace)
      if (t.rfind(prefix, 0) == 0) out.push_back(t);
    return out;
  }
};

TEST_F(Lifecycle, HooksRunInOrderOverFrames) {
  GameObject* o = world().createObject("A");
  probe(o, "a");
  step(2);
  EXPECT_THAT(trace, ElementsAre("a.awake@0", "a.enable@0", "a.start@1", "a.update@1", "a.late@1",
                                 "a.update@2", "a.late@2"));
}

TEST_F(Lifecycle, ComponentEnabledDuringUpdateStartsAndUpdatesNextFrame) {
  // The host's component comes first in the update list, so the target's turn is still ahead
  // when the host enables it: the rule, not the list order, keeps it waiting.
  GameObject* target = nullptr;
  // The lambda holds target by reference, so it can be installed while the pointer is still null;
  // the pointer is filled in before frame 2 reads it.
  probe(world().createObject("Host"), "h")->onUpdate = [&](Probe&) {
    if (frame() == 2) target->setActive(true);
  };
  target = world().createObject("Target");
  // Switched off before the probe is added; otherwise awake and enable would already run inside
  // addComponent and be logged at frame 0.
  target->setActive(false);
  probe(target, "t");
  step(4);
  // Activation runs awake and enable on the spot, inside the host's update in frame 2. Start,
  // update and late wait for frame 3.
  EXPECT_THAT(only("t."), ElementsAre("t.awake@2", "t.enable@2", "t.start@3", "t.update@3", "t.late@3",
                                      "t.update@4", "t.late@4"));
}

TEST_F(Lifecycle, ReenabledDuringUpdateWaitsForTheNextFrame) {
  GameObject* target = nullptr;
  probe(world().createObject("Host"), "h")->onUpdate = [&](Probe&) {
    // The host updates before the target, so in frame 2 the target is off before its turn and logs
    // no update. Switched on in frame 3, it still sits that frame out, which leaves updates at 1
    // and 4.
    if (frame() == 2) target->setActive(false);
    if (frame() == 3) target->setActive(true);
  };
  target = world().createObject("Target");
  probe(target, "t");
  step(4);
  EXPECT_THAT(only("t.update"), ElementsAre("t.update@1", "t.update@4"));
}

TEST_F(Lifecycle, RoutinesResumeAfterEveryUpdateOfTheirFrame) {
  // A value set by a routine is first seen by an Update in the next frame, whatever the order.
  struct Writer : Component {
    int* value = nullptr;
    Routine run() {
      co_await engine::nextFrame();
      *value = 1;
    }
    void start() override { startRoutine(run()); }
  };
  std::vector<std::pair<std::uint64_t, int>> seen;
  int value = 0;
  GameObject* o = world().createObject("O");
  o->addComponent<Writer>()->value = &value;
  // Created after the writer, so its Update runs after the writer's routine would in list order.
  probe(world().createObject("Reader"), "r")->onUpdate = [&](Probe&) { seen.emplace_back(frame(), value); };
  step(3);
  // Writer starts in frame 1 and waits; the routine resumes in frame 2 after all Updates.
  EXPECT_THAT(seen, ElementsAre(std::pair<std::uint64_t, int>{1, 0}, std::pair<std::uint64_t, int>{2, 0},
                                std::pair<std::uint64_t, int>{3, 1}));
}

TEST_F(Lifecycle, RoutineRunsAtOnceUpToItsFirstWaitAndCountsSeconds) {
  struct Timer : Component {
    std::vector<std::uint64_t>* marks = nullptr;
    Routine run() {
      marks->push_back(world().time().frameCount);
      // The first mark is made in frame 1 and the second in frame 61, so one second takes 60 steps
      // here.
      co_await engine::WaitSeconds{1.0f};
      marks->push_back(world().time().frameCount);
      co_await engine::WaitSeconds{0.0f};  // never ends in the frame it was made in
      marks->push_back(world().time().frameCount);
    }
    void start() override { startRoutine(run()); }
  };
  std::vector<std::uint64_t> marks;
  world().createObject("T")->addComponent<Timer>()->marks = &marks;
  step(70);
  EXPECT_THAT(marks, ElementsAre(1u, 61u, 62u));
}

TEST_F(Lifecycle, WaitUntilAndNestedRoutines) {
  struct Waiter : Component {
    bool flag = false;
    std::vector<std::string> events;
    Routine inner() {
      events.push_back("inner " + std::to_string(world().time().frameCount));
      co_await engine::nextFrame();
      events.push_back("inner done " + std::to_string(world().time().frameCount));
    }
    Routine run() {
      // The condition reads the member through this, so the component must outlive the wait. The
      // test sets flag between frames 3 and 4, and frame 4 is the first to see it.
      co_await engine::WaitUntil{[this] { return flag; }};
      events.push_back("flag " + std::to_string(world().time().frameCount));
      // Awaiting a routine runs it at once up to its first wait, and the outer one goes on in the
      // same frame the inner one ends. Hence "flag" and "inner" share frame 4, "inner done" and
      // "after" share frame 5.
      co_await inner();
      events.push_back("after " + std::to_string(world().time().frameCount));
    }
    void start() override { startRoutine(run()); }
  };
  auto* w = world().createObject("W")->addComponent<Waiter>();
  step(3);
  w->flag = true;
  step(3);
  EXPECT_THAT(w->events, ElementsAre("flag 4", "inner 4", "inner done 5", "after 5"));
}

TEST_F(Lifecycle, DisablingTheObjectStopsItsRoutinesButDisablingTheComponentDoesNot) {
  struct Ticker : Component {
    int ticks = 0;
    Routine run() {
      // The loop has no exit of its own; it lasts until the engine stops the routine. Without the
      // wait inside, startRoutine would never return.
      for (;;) {
        co_await engine::nextFrame();
        ++ticks;
      }
    }
    void start() override { startRoutine(run()); }
  };
  GameObject* parent = world().createObject("Parent");
  GameObject* child = world().createObject("Child", parent);
  auto* a = child->addComponent<Ticker>();
  auto* b = world().createObject("B")->addComponent<Ticker>();
  step(3);
  EXPECT_EQ(a->ticks, 2);
  // The object of b stays active and just the component is off, so its routine goes on through
  // frames 4, 5 and 6, from 2 ticks to 5.
  b->setEnabled(false);
  parent->setActive(false);  // the child's routines end with the parent
  step(3);
  EXPECT_EQ(a->ticks, 2);
  EXPECT_EQ(b->ticks, 5);
  parent->setActive(true);  // nothing comes back by itself; start runs only once
  step(2);
  EXPECT_EQ(a->ticks, 2);
}

TEST_F(Lifecycle, RoutineThatDisablesItsOwnObjectEndsSafely) {
  struct SelfStopper : Component {
    int after = 0;
    Routine run() {
      co_await engine::nextFrame();
      // Called from within the running routine, so the coroutine's frame must survive this call;
      // the code up to the next wait still uses it.
      gameObject()->setActive(false);
      ++after;  // still runs: the routine ends at its next wait
      co_await engine::nextFrame();
      ++after;
    }
    void start() override { startRoutine(run()); }
  };
  auto* s = world().createObject("S")->addComponent<SelfStopper>();
  step(5);
  EXPECT_EQ(s->after, 1);
}

TEST_F(Lifecycle, DestroyedObjectReadsAsNullOnlyAfterTheFrameEnds) {
  GameObject* victim = world().createObject("Victim");
  Probe* p = probe(victim, "v");
  Ref<GameObject> objectRef = victim;
  Ref<Probe> componentRef = p;
  bool liveDuringFrame = false;
  probe(world().createObject("Killer"), "k")->onUpdate = [&](Probe&) {
    if (frame() != 2) return;
    world().destroy(victim);
    // Right after the request both refs still read as live and the object reports its pending
    // destruction. The result is stored because the refs have changed by the time step returns.
    liveDuringFrame = objectRef && componentRef && objectRef->destroyRequested();
  };
  step(1);
  step(1);
  EXPECT_TRUE(liveDuringFrame);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(world().findObject("Victim"), nullptr);
  // It got its disable and destroy at the end of frame 2, and no late update in that frame.
  EXPECT_THAT(only("v."), ElementsAre("v.awake@0", "v.enable@0", "v.start@1", "v.update@1", "v.late@1",
                                      "v.update@2", "v.disable@2", "v.destroy@2"));
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  GameObject* o = world().createObject("O");
  Probe* p = probe(o, "p");
  Ref<Probe> ref = p;
  step();
  world().destroy(p);
  // A pending component looks different by two routes: an existing ref holds until the next step
  // has finished, while getComponent skips it from the moment of the request.
  EXPECT_TRUE(ref);
  EXPECT_EQ(o->getComponent<Probe>(), nullptr);  // already gone to lookups
  step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->componentCount(), 0u);
  EXPECT_EQ(world().findObject("O"), o);
}

TEST_F(Lifecycle, AwakeOnAnInactiveObjectWaitsForActivation) {
  GameObject* parent = world().createObject("Parent");
  parent->setActive(false);
  GameObject* child = world().createObject("Child", parent);
  Probe* p = probe(child, "c");
  p->setEnabled(false);  // awake still comes on activation; enable does not
  step(2);
  EXPECT_TRUE(trace.empty());
  parent->setActive(true);
  // Awake depends on the object being active, enable on the component's own flag as well.
  // Activation comes between steps, so awake carries the last frame's number, 2.
  EXPECT_THAT(trace, ElementsAre("c.awake@2"));
  step();
  p->setEnabled(true);
  step();
  EXPECT_THAT(trace, ElementsAre("c.awake@2", "c.enable@3", "c.start@4", "c.update@4", "c.late@4"));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeOnce) {
  GameObject* a = world().createObject("A");
  GameObject* b = world().createObject("B", a);
  b->setActive(false);
  GameObject* c = world().createObject("C", a);
  probe(a, "a");
  probe(b, "b");
  probe(c, "c");
  step();
  trace.clear();
  a->setActive(false);
  // The parent's entry comes before its child's. B was off by its own flag and never woke, so it
  // has nothing to disable.
  EXPECT_THAT(trace, ElementsAre("a.disable@1", "c.disable@1"));
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
}

TEST_F(Lifecycle, ObjectsKeptAcrossSceneLoadsSurvive) {
  testing_support::TempDir dir;
  dir.write("Scenes/Next.json", R"({"objects": [{"name": "Fresh"}]})");
  engine::World w(engine::WorldSettings{dir.path()});
  GameObject* keep = w.createObject("Keep");
  GameObject* lose = w.createObject("Lose");
  Ref<GameObject> keepRef = keep, loseRef = lose;
  w.dontDestroyOnLoad(keep);
  ASSERT_TRUE(w.loadScene("Next"));
  // No step is needed: when loadScene returns, the old objects are gone and the refs show it. Keep
  // is the same object afterwards, not a copy.
  EXPECT_TRUE(keepRef);
  EXPECT_FALSE(loseRef);
  EXPECT_NE(w.findObject("Fresh"), nullptr);
  EXPECT_EQ(w.findObject("Keep"), keep);
}

TEST_F(Lifecycle, AsyncSceneLoadIsDoneAfterSomeFramesAndOnlyThenReplaces) {
  testing_support::TempDir dir;
  dir.write("Scenes/Next.json", R"({"objects": [{"name": "Fresh"}]})");
  engine::World w(engine::WorldSettings{dir.path()});
  w.createObject("Old");
  auto op = w.loadSceneAsync("Next");
  int frames = 0;
  // The cap of 10 turns a load that never finishes into a failed check below instead of a hang.
  // Inside the loop the old scene must stay findable, since the swap belongs to the step that
  // completes the load.
  while (!op->isDone() && frames < 10) {
    EXPECT_NE(w.findObject("Old"), nullptr);
    w.step(testing_support::kFrame);
    ++frames;
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->result().ok());
  EXPECT_EQ(w.findObject("Old"), nullptr);
  EXPECT_NE(w.findObject("Fresh"), nullptr);
  EXPECT_GE(frames, 2);
}

TEST_F(Lifecycle, FindObjectOfTypeSeesComponentsDuringTheirOwnAwake) {
  struct Single : Component {
    Single* found = nullptr;
    // Finding itself here requires that the component is entered in the lookups before its awake
    // is called. Single is not registered by name, which these lookups do not need.
    void awake() override { found = world().findObjectOfType<Single>(); }
  };
  GameObject* o = world().createObject("S");
  auto* s = o->addComponent<Single>();
  EXPECT_EQ(s->found, s);
  o->setActive(false);
  EXPECT_EQ(world().findObjectOfType<Single>(), nullptr);
  EXPECT_EQ(world().findObjectOfType<Single>(true), s);
}

TEST_F(Lifecycle, SeededRandomRepeatsAndKeepsToItsRanges) {
  // Equal seeds give equal sequences while both generators get the same calls in the same order,
  // so each draw from a in the loop is paired with one from b.
  engine::Random a(42), b(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int x = a.range(3, 7);
    EXPECT_EQ(x, b.range(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 7);
    // The upper bound is excluded: range(3, 7) yields 3, 4, 5 or 6, so 6 is the highest value to
    // look for. value() is checked differently, with 1.0 accepted.
    sawLow |= x == 3;
    sawHigh |= x == 6;
    float f = a.value();
    EXPECT_EQ(f, b.value());
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range returns its lower bound. This draws from a alone, which does no harm after the
  // loop, where the pairing is over.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace

// getComponent and findObjectsOfType answer by class, with each class's answer kept after the
// first look: a base finds its registered subclasses, unrelated classes are not confused, and a
// component whose engine base is not its first base comes back at its true address.
namespace CastTest {
struct Walker : engine::Component {
  template <class V> void fields(V&) {}
};
struct Runner : Walker {
  template <class V> void fields(V&) {}
};
struct Payload {
  int tag = 7;
  virtual ~Payload() = default;
};
// Payload comes first, so the engine::Component part normally sits at an offset inside the object.
// Turning a Component pointer back into a Carried must take that offset into account; reusing the
// raw address would point to the wrong place.
struct Carried : Payload, engine::Component {
  template <class V> void fields(V&) {}
};
}  // namespace CastTest

PAWPARADE_REGISTER_COMPONENT(CastTest::Walker, "Test.Walker");
PAWPARADE_REGISTER_COMPONENT(CastTest::Runner, "Test.Runner");
PAWPARADE_REGISTER_COMPONENT(CastTest::Carried, "Test.Carried");

namespace {

TEST_F(Lifecycle, ComponentLookupsByClassKeepTheirAnswers) {
  using namespace CastTest;
  GameObject* a = world().createObject("A");
  auto* walker = a->addComponent<Walker>();
  GameObject* b = world().createObject("B");
  auto* carried = b->addComponent<Carried>();
  auto* runner = b->addComponent<Runner>();
  for (int round = 0; round < 2; ++round) {  // the second round reads the kept answers
    SCOPED_TRACE(round);
    EXPECT_EQ(a->getComponent<Walker>(), walker);
    EXPECT_EQ(a->getComponent<Runner>(), nullptr);
    EXPECT_EQ(b->getComponent<Walker>(), runner) << "a subclass answers for its base";
    EXPECT_EQ(b->getComponent<Runner>(), runner);
    ASSERT_EQ(b->getComponent<Carried>(), carried);
    EXPECT_EQ(static_cast<Payload*>(b->getComponent<Carried>())->tag, 7);
    EXPECT_EQ(b->getComponent<Payload>(), static_cast<Payload*>(carried)) << "a cross-cast still works";
    // Runner counts as a Walker, Carried does not. The results come in creation order: walker on
    // A, then runner on B.
    EXPECT_THAT(world().findObjectsOfType<Walker>(), ElementsAre(walker, runner));
  }
}

}  // namespace

