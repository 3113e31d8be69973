/*
 * Drives the game one frame at a time: step moves the clock, runs systems and components in a
 * fixed order of phases, and leaves requested destruction and scene changes to the end.
 * Components, starts and routines sit in lists that callbacks may grow during a pass, so the
 * passes walk by index or over a swapped-out list, and removed entries leave gaps that compact
 * closes last. Scenes own the root objects, while the destruction queues hold Refs, which read as
 * null once their object is gone. The current phase decides whether an enabled component may
 * update this frame and whether a scene load waits.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/component_type.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine_state.hpp"
#include "engine/core/scene_builder.hpp"

namespace engine {
namespace {
World* gCurrent = nullptr;
// Waits compare game time with a little slack so that 60 steps of 1/60 s make one second.
constexpr double kTimeSlack = 1e-6;
std::uint64_t nextSceneLoadNumber() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
}  // namespace

World::World(WorldSettings settings)
    : settings_(std::move(settings)),
      random_(settings_.seed),
      assets_(settings_.assetRoot),
      sceneLoadNumber_(nextSceneLoadNumber()) {
  for (const auto& root : settings_.moreAssetRoots) assets_.addRoot(root);
  time_.fixedDeltaTime = settings_.fixedDeltaTime;
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  previousCurrent_ = gCurrent;
  gCurrent = this;
  assets_.setLoader<Template>([this](Assets&, const std::string& path, std::string& why) {
    return SceneBuilder::loadTemplate(*this, path, why);
  });
}

World::~World() {
  tearingDown_ = true;
  // Loaded scenes go first, with their onDisable and onDestroy; the persistent objects last.
  phase_ = FramePhase::EndOfFrame;
  // With the phase off Idle, a scene load asked for by an onDestroy is only queued instead of
  // running inside this teardown. The inner loop looks at the list anew each time, because
  // callbacks can add roots.
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
    while (!(*it)->roots_.empty()) destroyNow(*(*it)->roots_.back());
  while (!persistent_->roots_.empty()) destroyNow(*persistent_->roots_.back());
  scenes_.clear();
  // Left to the member destructors, assets_ would go after components_ and watchers_, as it is
  // declared before them.
  assets_.unloadAll();
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
  routines_.clear();
  if (gCurrent == this) gCurrent = previousCurrent_;
}

World& World::current() { return *gCurrent; }
World* World::currentOrNull() { return gCurrent; }

// ---- the frame loop --------------------------------------------------------------------------

void World::step(float dt) {
  World* outer = gCurrent;
  gCurrent = this;
  ++time_.frameCount;
  time_.deltaTime = dt;
  // The clock moves before any phase, so everything in this frame already sees dt added.
  time_.time += dt;

  phase_ = FramePhase::Input;
  // Walks a copy, because a system may add or remove systems while it is called.
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->beginFrame(*this);

  phase_ = FramePhase::Physics;
  fixedAccumulator_ += dt;
  int steps = 0;
  const double fixed = settings_.fixedDeltaTime;
  // With the default settings a frame of 0.1 s owes six steps of 1/60 s but runs four; about 0.033
  // s is left, more than one step, so it is dropped below. A frame of 1/30 s runs two and leaves
  // about nothing.
  while (fixedAccumulator_ + kTimeSlack >= fixed && steps < settings_.maxFixedStepsPerFrame) {
    for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->fixedStep(*this, settings_.fixedDeltaTime);
    fixedAccumulator_ -= fixed;
    ++steps;
  }
  if (fixedAccumulator_ > fixed) fixedAccumulator_ = 0;  // a stall: drop the time, do not spiral

  phase_ = FramePhase::Start;
  runStart();
  phase_ = FramePhase::Update;
  runUpdate();
  phase_ = FramePhase::Routines;
  runRoutines();
  phase_ = FramePhase::LateUpdate;
  runLateUpdate();
  phase_ = FramePhase::Render;
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->render(*this);
  phase_ = FramePhase::EndOfFrame;
  endOfFrame();
  for (FrameSystem* s : std::vector<FrameSystem*>(systems_)) s->endFrame(*this);
  phase_ = FramePhase::Idle;
  gCurrent = outer;
}

// Takes the whole list first: a component enabled by one of these start calls lands in the fresh
// pendingStart_ and starts next frame.
void World::runStart() {
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  for (Component* c : batch) {
    c->startQueued_ = false;
    // One that was disabled while it waited is dropped here with its queue flag cleared, so
    // enabling it again queues it anew.
    if (c->started_ || !c->enableNotified_ || c->destroyRequested_) continue;
    c->started_ = true;
    c->start();
  }
}

// Walks by index up to the size at the start, since an update may add components and make the
// vector move. Slots of removed components are null, and a component added by an update waits for
// a later frame.
void World::runUpdate() {
  const std::uint64_t frame = time_.frameCount;
  const std::size_t n = components_.size();  // the list as the phase begins
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || !c->hasUpdate_ || !c->started_ || !c->enableNotified_ || c->destroyRequested_ ||
        c->firstUpdateFrame_ > frame)
      continue;
    c->update();
  }
}

void World::runLateUpdate() {
  const std::uint64_t frame = time_.frameCount;
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || !c->hasLateUpdate_ || !c->started_ || !c->enableNotified_ || c->destroyRequested_ ||
        c->firstUpdateFrame_ > frame)
      continue;
    c->lateUpdate();
  }
}

void World::registerComponent(Component& c) {
  c.worldIndex_ = components_.size();
  components_.push_back(&c);
  for (ComponentWatcher* w : watchers_) w->componentAdded(c);
}

void World::unregisterComponent(Component& c) {
  for (ComponentWatcher* w : watchers_) w->componentRemoved(c);
  stopRoutinesOf(c);
  if (c.worldIndex_ < components_.size() && components_[c.worldIndex_] == &c) {
    // The slot is emptied, not erased: erasing would shift the indices stored in later components
    // and upset a running update pass.
    components_[c.worldIndex_] = nullptr;
    ++removedComponents_;
  }
  if (c.startQueued_) {
    // The pending list holds bare pointers, so a component that leaves before its start must be
    // taken out.
    std::erase(pendingStart_, &c);
    c.startQueued_ = false;
  }
}

void World::componentBecameEnabled(Component& c) {
  // Enabled before this frame's Update phase: it may update this frame; otherwise from the next.
  bool thisFrame = phase_ == FramePhase::Input || phase_ == FramePhase::Physics || phase_ == FramePhase::Start;
  // In frame 10, a component enabled in Physics gets 10 and one enabled in Update gets 11. Between
  // frames the count is still the last frame's number, so adding 1 names the coming one.
  c.firstUpdateFrame_ = time_.frameCount + (thisFrame ? 0 : 1);
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
  }
}

// ---- routines --------------------------------------------------------------------------------

RoutineId World::startRoutine(Component& owner, Routine routine) {
  if (!owner.gameObject()->activeInHierarchy() || owner.destroyRequested_) {
    Log::error("a waiting routine cannot start on the inactive object \"" + owner.gameObject()->path() + "\"");
    return {};
  }
  auto state = std::make_unique<RoutineState>();
  state->id = RoutineId{nextRoutineId_++};
  state->owner = &owner;
  state->world = this;
  state->root = routine.release();
  if (!state->root) return {};
  state->root.promise().state = state.get();
  state->leaf = state->root;
  state->issuedFrame = time_.frameCount;
  ++owner.routineCount_;
  RoutineState& s = *state;
  routines_.push_back(std::move(state));
  RoutineId id = s.id;
  // Runs at once up to its first wait, inside the caller's call, so the routine may be over before
  // its id is returned.
  runRoutine(s);
  return id;
}

void World::runRoutine(RoutineState& s) {
  s.running = true;
  s.wait = RoutineState::Wait::None;
  s.leaf.resume();
  s.running = false;
  // A coroutine cannot be destroyed while it runs, so a stop asked for from inside was only
  // flagged; it is carried out here, after the suspend.
  if (s.finished || s.stopRequested || s.root.done()) finishRoutine(s);
}

// An empty root marks a finished routine, so a second call does nothing and routineCount_ drops
// just once. The state itself stays in routines_ until compact, which keeps loops and indices over
// the list valid.
void World::finishRoutine(RoutineState& s) {
  if (!s.root) return;
  s.root.destroy();
  s.root = {};
  s.leaf = {};
  s.condition = nullptr;
  --s.owner->routineCount_;
}

void World::runRoutines() {
  const std::uint64_t frame = time_.frameCount;
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState* s = routines_[i].get();
    // Passes over finished routines and those already on the call stack. A wait issued in frame 7
    // is looked at from frame 8 on, so a routine started in Update does not go on in the same
    // frame.
    if (!s->root || s->running || s->issuedFrame >= frame) continue;
    bool ready = false;
    switch (s->wait) {
      case RoutineState::Wait::None:
      case RoutineState::Wait::Frame: ready = true; break;
      // A wait until 2.0 is over at 1.9999995, as the slack brings that to 2.0000005.
      case RoutineState::Wait::Seconds: ready = time_.time + kTimeSlack >= s->until; break;
      case RoutineState::Wait::Until: ready = !s->condition || s->condition(); break;
      case RoutineState::Wait::While: ready = !s->condition || !s->condition(); break;
    }
    // The condition may have stopped this very routine (by disabling its object).
    if (ready && s->root) runRoutine(*s);
  }
}

void World::stopRoutine(Component& owner, RoutineId id) {
  for (auto& r : routines_) {
    if (r->id == id && r->owner == &owner && r->root) {
      if (r->running) r->stopRequested = true;
      else finishRoutine(*r);
      return;
    }
  }
}

void World::stopRoutinesOf(Component& owner) {
  if (owner.routineCount_ == 0) return;
  for (auto& r : routines_) {
    if (r->owner != &owner || !r->root) continue;
    if (r->running) r->stopRequested = true;  // ends when it next suspends
    else finishRoutine(*r);
  }
}

// ---- objects ---------------------------------------------------------------------------------

Scene* World::activeScene() {
  // Made on demand, so objects can be created before any scene is loaded.
  if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>(*this, "Untitled"));
  return scenes_.back().get();
}

GameObject* World::createObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  if (parent) parent->adoptChild(std::move(object));
  else GameObject::adoptAsRoot(std::move(object), *activeScene());
  return raw;
}

void World::destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  // Flags the whole subtree and stops its routines now, but only the top is queued, since it takes
  // the rest along. The flag also keeps a second request, or a later one for a descendant, out of
  // the queue.
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyRequested_ = true;
    for (auto& c : o.components_) {
      c->destroyRequested_ = true;
      stopRoutinesOf(*c);
    }
    for (auto& ch : o.children_) mark(*ch);
  };
  mark(*object);
  destroyQueue_.push_back(object);
}

void World::destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  component->destroyRequested_ = true;
  stopRoutinesOf(*component);
  destroyComponentQueue_.push_back(component);
}

void World::dontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Scenes own roots only, so keeping a child means keeping the whole tree it belongs to.
  GameObject* root = object;
  while (root->parent()) root = root->parent();
  if (root->scene_ == persistent_.get() || !root->scene_) return;
  std::unique_ptr<GameObject> owned = root->releaseFromOwner();
  root->parent_ = nullptr;
  persistent_->roots_.push_back(std::move(owned));
  root->setSceneRecursive(persistent_.get());
}

void World::destroyNow(GameObject& object) {
  // onDisable for what was running, then onDestroy for what had woken, then the memory.
  std::vector<GameObject*> changed;
  object.destroyRequested_ = true;
  object.collectActivation(false, changed);
  for (GameObject* o : changed) o->notifyActivation();
  std::vector<GameObject*> all;
  std::function<void(GameObject&)> gather = [&](GameObject& o) {
    all.push_back(&o);
    for (auto& ch : o.children_) gather(*ch);
  };
  gather(object);
  for (GameObject* o : all) {
    o->destroyRequested_ = true;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->destroyRequested_ = true;
      stopRoutinesOf(*c);
      // A component that never woke gets no onDestroy; clearing the flag first keeps the call from
      // being made twice.
      if (c->awoken_) {
        c->awoken_ = false;
        c->onDestroy();
      }
    }
  }
  std::unique_ptr<GameObject> owned = object.releaseFromOwner();
  owned.reset();  // the destructor unregisters the components; every Ref to the subtree is now null
}

void World::destroyComponentNow(Component& c) {
  if (c.enableNotified_) c.runDisable();
  if (c.awoken_) {
    c.awoken_ = false;
    c.onDestroy();
  }
  // Leaves the world's lists, watchers and routines while c still exists; the erase below frees
  // it.
  unregisterComponent(c);
  GameObject* o = c.gameObject_;
  auto it = std::find_if(o->components_.begin(), o->components_.end(),
                         [&](auto& p) { return p.get() == &c; });
  if (it != o->components_.end()) o->components_.erase(it);
}

void World::endOfFrame() {
  // onDestroy may ask for more destruction; keep going until nothing is left (bounded).
  for (int round = 0; round < 64 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++round) {
    std::vector<Ref<Component>> comps;
    // Swapped out first, so that requests made by an onDestroy go into the empty queue and wait
    // for the next round.
    comps.swap(destroyComponentQueue_);
    for (auto& ref : comps)
      if (Component* c = ref.get()) destroyComponentNow(*c);
    std::vector<Ref<GameObject>> objects;
    objects.swap(destroyQueue_);
    for (auto& ref : objects)
      if (GameObject* o = ref.get()) destroyNow(*o);  // null if an ancestor went first
  }
  if (pendingLoad_) {
    // Moved out and reset before loading, so a load asked for by an awake in the new scene is kept
    // for the next frame's end rather than wiped.
    PendingLoad load = std::move(*pendingLoad_);
    pendingLoad_.reset();
    auto prepared = SceneBuilder::prepareScene(*this, load.file, load.name);
    LoadResult r = replaceScenes(prepared);
    if (!r) Log::error("scene \"" + load.name + "\" failed to load:\n" + r.message());
  }
  advanceAsyncLoads();
  compact();
}

void World::compact() {
  // Waits until more than 64 slots are empty and they exceed a quarter of the list: 65 of 200
  // compacts, 65 of 300 does not. The indices must be rewritten, as unregisterComponent finds its
  // slot by them.
  if (removedComponents_ > 64 && removedComponents_ * 4 > components_.size()) {
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
    removedComponents_ = 0;
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) { return !r->root; });
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
  return place(SceneBuilder::cloneSubtree(*this, original), parent);
}

GameObject* World::instantiateInactive(const GameObject& original, GameObject* parent) {
  std::unique_ptr<GameObject> copy = SceneBuilder::cloneSubtree(*this, original);
  copy->setActive(false);  // detached: no callbacks run
  return place(std::move(copy), parent);
}

GameObject* World::instantiateInactive(const Template& original, GameObject* parent) {
  return instantiateInactive(original.root(), parent);
}

GameObject* World::place(std::unique_ptr<GameObject> copy, GameObject* parent) {
  GameObject* raw = copy.get();
  if (parent && parent->scene_) {
    parent->adoptChild(std::move(copy));
  } else {
    if (parent) Log::error("instantiate: the parent \"" + parent->path() + "\" is a template; the copy goes to the scene");
    GameObject::adoptAsRoot(std::move(copy), *activeScene());
  }
  return raw;
}

GameObject* World::instantiate(const Template& original, GameObject* parent) {
  return instantiate(original.root(), parent);
}

Template* World::loadTemplate(std::string_view assetPath, std::string* why) {
  return assets_.load<Template>(assetPath, why);
}

GameObject* World::findObject(std::string_view path) const {
  // "Canvas/Window" splits into the root "Canvas" and the rest "Window"; with no slash the rest is
  // empty and the root itself is meant.
  std::string_view rootName = path.substr(0, path.find('/'));
  std::string_view rest = rootName.size() < path.size() ? path.substr(rootName.size() + 1) : std::string_view{};
  auto search = [&](const Scene& s) -> GameObject* {
    for (auto& r : s.roots_) {
      if (r->name() != rootName || !r->activeInHierarchy()) continue;
      GameObject* o = rest.empty() ? r.get() : r->find(rest);
      if (o && o->activeInHierarchy()) return o;
    }
    return nullptr;
  };
  for (auto& s : scenes_)
    if (GameObject* o = search(*s)) return o;
  return search(*persistent_);
}

void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
  };
  for (auto& s : scenes_)
    for (auto& r : s->roots_) walk(*r);
  for (auto& r : persistent_->roots_) walk(*r);
}

// ---- scenes ----------------------------------------------------------------------------------

std::filesystem::path World::sceneFile(std::string_view name, std::string& refused) const {
  std::string why;
  // A file that is merely absent leaves refused empty and still yields the expected path, for the
  // later steps to find missing.
  if (auto file = assets_.resolve(std::string("Scenes/") + std::string(name), {".json"}, &why)) return *file;
  if (why.rfind("refused", 0) == 0) refused = why;  // there, but not to be read
  return assets_.root() / "Scenes" / (std::string(name) + ".json");
}

LoadResult World::loadScene(std::string_view name) {
  std::string why;
  if (!Assets::isSafePath(name, &why)) return {{{std::string(name), "", "", why}}};
  std::filesystem::path file = sceneFile(name, why);
  if (!why.empty()) return {{{std::string(name), "", "", why}}};
  return loadSceneFile(file, std::string(name));
}

LoadResult World::loadSceneFile(const std::filesystem::path& file, std::string name) {
  if (name.empty()) name = file.stem().string();
  if (phase_ != FramePhase::Idle) {
    // During a frame the change happens at its end, as for any destruction.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
      return {{{file.string(), "", "", "scene file not found"}}};
    // Just one load can be pending: a later request in the same frame replaces the earlier.
    pendingLoad_ = PendingLoad{std::move(name), file};
    return {};
  }
  return replaceScenes(SceneBuilder::prepareScene(*this, file, std::move(name)));
}

LoadResult World::replaceScenes(std::shared_ptr<PreparedScene> prepared) {
  if (!prepared->result.ok()) return prepared->result;  // the loaded scenes stay as they were
  FramePhase saved = phase_;
  // As in the destructor, a phase other than Idle makes loads asked for by an onDestroy wait.
  phase_ = FramePhase::EndOfFrame;
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
    while (!(*it)->roots_.empty()) destroyNow(*(*it)->roots_.back());
  scenes_.clear();
  phase_ = saved;
  // Drawn after the old scenes are gone and before any awake, so the new objects see the new
  // number.
  sceneLoadNumber_ = nextSceneLoadNumber();
  auto scene = std::make_unique<Scene>(*this, prepared->name);
  Scene& s = *scene;
  scenes_.push_back(std::move(scene));
  // Every object is in place before the first awake runs.
  std::vector<GameObject*> roots;
  for (auto& r : prepared->roots) {
    // Kept apart from s.roots_, which an awake may change while the activation loop below runs.
    roots.push_back(r.get());
    r->parent_ = nullptr;
    r->setSceneRecursive(&s);
    s.roots_.push_back(std::move(r));
  }
  prepared->roots.clear();
  for (GameObject* r : roots) {
    std::vector<GameObject*> changed;
    r->collectActivation(true, changed);
    for (GameObject* o : changed) o->notifyActivation();
  }
  return {};
}

// Only files the request; advanceAsyncLoads does the work at the ends of frames, and the caller
// polls the shared operation.
std::shared_ptr<AsyncOperation> World::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = std::string(name);
  asyncLoads_.push_back(op);
  return op;
}

void World::advanceAsyncLoads() {
  std::vector<std::shared_ptr<AsyncOperation>> loads;
  loads.swap(asyncLoads_);
  for (auto& op : loads) {
    if (op->stage == 0) {
      // The frame after the request: read and build the scene, still inactive.
      std::string why;
      std::filesystem::path file;
      if (Assets::isSafePath(op->sceneName, &why)) file = sceneFile(op->sceneName, why);
      if (!why.empty()) {
        op->result_ = {{{op->sceneName, "", "", why}}};
        op->done_ = true;
        op->progress_ = 1;
        continue;
      }
      op->prepared = SceneBuilder::prepareScene(*this, file, op->sceneName);
      op->stage = 1;
      op->progress_ = 0.9f;
      // Queued again for the next call, which does the swap; loads was taken out of asyncLoads_,
      // so this pass does not meet it again. A failed preparation goes the same way and is
      // reported there.
      asyncLoads_.push_back(op);
    } else {
      op->result_ = replaceScenes(op->prepared);
      if (!op->result_) Log::error("scene \"" + op->sceneName + "\" failed to load:\n" + op->result_.message());
      op->prepared.reset();
      op->done_ = true;
      op->progress_ = 1;
    }
  }
}

// ---- modules ---------------------------------------------------------------------------------

void World::addSystem(FrameSystem* system) {
  // Adding a system twice has no effect; within a phase, systems are called in the order they were
  // added.
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::removeSystem(FrameSystem* system) { std::erase(systems_, system); }

void World::addComponentWatcher(ComponentWatcher* watcher) {
  if (std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) watchers_.push_back(watcher);
}

void World::removeComponentWatcher(ComponentWatcher* watcher) { std::erase(watchers_, watcher); }

}  // namespace engine
