// Copying templates and live subtrees: where references point afterwards and when the copies wake.

#include <gtest/gtest.h>

#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "world_fixture.hpp"

using engine::Component;
using engine::GameObject;
using engine::Ref;

namespace CopyTest {

class Linker : public Component {
 public:
  int value = 0;
  Ref<GameObject> inner;     // points into the template
  Ref<GameObject> outer;     // points outside it
  Ref<Linker> peer;          // a component inside the template
  std::vector<Ref<GameObject>> many;
  int valueAtAwake = -1;
  GameObject* innerAtEnable = nullptr;
  int routineRuns = 0;  // runtime state, not a field: copies start from zero

  template <class V>
  void fields(V& v) {
    v("value", value);
    v("inner", inner);
    v("outer", outer);
    v("peer", peer);
    v("many", many);
  }
  void awake() override { valueAtAwake = value; }
  void onEnable() override { innerAtEnable = inner.get(); }
};

}  // namespace CopyTest

PAWPARADE_REGISTER_COMPONENT(CopyTest::Linker, "Test.Linker");

namespace {

using CopyTest::Linker;

class Instantiate : public testing_support::WorldFixture {};

TEST_F(Instantiate, InnerReferencesGoToTheCopiesOuterOnesStay) {
  GameObject* outside = world().createObject("Outside");
  GameObject* tmpl = world().createObject("Template");
  tmpl->setActive(false);  // a disabled subtree in the scene serves as a template
  GameObject* child = world().createObject("Child", tmpl);
  auto* rootLinker = tmpl->addComponent<Linker>();
  auto* childLinker = child->addComponent<Linker>();
  rootLinker->value = 7;
  rootLinker->inner = child;
  rootLinker->outer = outside;
  rootLinker->peer = childLinker;
  rootLinker->many = {child, outside, tmpl};
  childLinker->inner = tmpl;
  childLinker->routineRuns = 5;

  GameObject* parent = world().createObject("Parent");
  GameObject* copy = world().instantiate(*tmpl, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_FALSE(copy->activeSelf());  // the template's own flag is copied
  GameObject* copyChild = copy->find("Child");
  ASSERT_NE(copyChild, nullptr);
  ASSERT_NE(copyChild, child);

  auto* c = copy->getComponent<Linker>();
  auto* cc = copyChild->getComponent<Linker>();
  EXPECT_EQ(c->value, 7);
  EXPECT_EQ(c->inner.get(), copyChild);
  EXPECT_EQ(c->outer.get(), outside);
  EXPECT_EQ(c->peer.get(), cc);
  ASSERT_EQ(c->many.size(), 3u);
  EXPECT_EQ(c->many[0].get(), copyChild);
  EXPECT_EQ(c->many[1].get(), outside);
  EXPECT_EQ(c->many[2].get(), copy);
  EXPECT_EQ(cc->inner.get(), copy);
  EXPECT_EQ(cc->routineRuns, 0);
  // The template itself is untouched.
  EXPECT_EQ(rootLinker->inner.get(), child);
}

TEST_F(Instantiate, CopiesAreConfiguredBeforeTheyWake) {
  GameObject* tmpl = world().createObject("Template");
  tmpl->setActive(false);
  GameObject* child = world().createObject("Child", tmpl);
  auto* l = child->addComponent<Linker>();
  l->value = 3;
  l->inner = tmpl;

  // An active copy wakes during instantiate, already holding copied and remapped values.
  tmpl->setActive(true);
  GameObject* copy = world().instantiate(*tmpl);
  tmpl->setActive(false);
  auto* cl = copy->find("Child")->getComponent<Linker>();
  EXPECT_EQ(cl->valueAtAwake, 3);
  EXPECT_EQ(cl->innerAtEnable, copy);

  // An inactive copy can be set up by the caller before its enable-time work runs.
  GameObject* second = world().instantiate(*tmpl);
  auto* sl = second->find("Child")->getComponent<Linker>();
  EXPECT_EQ(sl->valueAtAwake, -1);
  sl->value = 11;
  second->setActive(true);
  EXPECT_EQ(sl->valueAtAwake, 11);
}

TEST_F(Instantiate, TemplateFilesStayAsleepAndCopyOnEachUse) {
  testing_support::TempDir dir;
  dir.write("Windows/Box.json", R"({"objects": [{"name": "Box", "components": [
      {"type": "Test.Linker", "fields": {"value": 5, "inner": "Box/Lid"}}],
      "children": [{"name": "Lid"}]}]})");
  world().assets().setRoot(dir.path());
  engine::Template* t = world().loadTemplate("Windows/Box");
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->root().activeInHierarchy());
  EXPECT_EQ(t->root().getComponent<Linker>()->valueAtAwake, -1);  // never woke
  EXPECT_EQ(world().findObjectOfType<Linker>(true), nullptr);     // not part of any scene
  GameObject* a = world().instantiate(*t);
  GameObject* b = world().instantiate(*t);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->getComponent<Linker>()->valueAtAwake, 5);
  EXPECT_EQ(b->getComponent<Linker>()->inner.get(), b->find("Lid"));
  EXPECT_EQ(world().loadTemplate("Windows/Box"), t);  // cached
  std::string why;
  EXPECT_EQ(world().loadTemplate("Windows/Missing", &why), nullptr);
  EXPECT_NE(why.find("not found"), std::string::npos);
}

TEST_F(Instantiate, DestroyedPartsOfTheOriginalAreNotCopied) {
  GameObject* tmpl = world().createObject("T");
  GameObject* gone = world().createObject("Gone", tmpl);
  world().createObject("Kept", tmpl);
  world().destroy(gone);
  GameObject* copy = world().instantiate(*tmpl);
  EXPECT_EQ(copy->childCount(), 1u);
  EXPECT_EQ(copy->child(0)->name(), "Kept");
}

}  // namespace
