#pragma once
// The world runs the frame loop over the loaded scenes (docs/engine-core.md):
//   1 input  2 physics (fixed steps)  3 start  4 update  5 waiting routines  6 late update
//   7 render  8 end of frame (destruction, scene changes)
// Engine modules join the loop as FrameSystems; services (window, sound, store …) are looked up
// by their interface type.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/load_error.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace engine {

struct RoutineState;

namespace detail {
// Service types are numbered 0, 1, 2 … in the order they are first used, once per process (the
// numbers are inline statics, so every library of the program shares them).
inline std::size_t newServiceSlot() {
  static std::size_t next = 0;
  return next++;
}
template <class T>
std::size_t serviceSlot() {
  static const std::size_t slot = newServiceSlot();
  return slot;
}
}  // namespace detail

enum class FramePhase { Idle, Input, Physics, Start, Update, Routines, LateUpdate, Render, EndOfFrame };

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void beginFrame(World&) {}              // phase 1
  virtual void fixedStep(World&, float /*dt*/) {}  // phase 2, once per fixed step
  virtual void render(World&) {}                  // phase 7
  virtual void endFrame(World&) {}                // after phase 8's destruction
};

// Told of every component as it joins the world and as it leaves it, in the world's creation
// order, so that a module can keep its own lists (the renderer's cameras and canvases) instead of
// searching every component each frame.
class ComponentWatcher {
 public:
  virtual ~ComponentWatcher() = default;
  virtual void componentAdded(Component& component) = 0;
  virtual void componentRemoved(Component& component) = 0;
};

struct WorldSettings {
  std::filesystem::path assetRoot;
  std::uint64_t seed = 0;
  float fixedDeltaTime = 1.0f / 60.0f;
  int maxFixedStepsPerFrame = 4;  // after a long stall, time is dropped rather than caught up
  std::vector<std::filesystem::path> moreAssetRoots{};  // searched after assetRoot, in order
};

// Result of a load: the errors, none when it worked.
struct LoadResult {
  std::vector<LoadError> errors;
  [[nodiscard]] bool ok() const { return errors.empty(); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] std::string message() const { return joinMessages(errors); }
};

// A scene load started with loadSceneAsync; polled once per frame until done.
class AsyncOperation {
 public:
  [[nodiscard]] bool isDone() const { return done_; }
  [[nodiscard]] float progress() const { return progress_; }
  [[nodiscard]] const LoadResult& result() const { return result_; }

 private:
  friend class World;
  std::string sceneName;
  int stage = 0;
  bool done_ = false;
  float progress_ = 0;
  LoadResult result_;
  std::shared_ptr<struct PreparedScene> prepared;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game runs in (the most recently created one that is still alive).
  [[nodiscard]] static World& current();
  [[nodiscard]] static World* currentOrNull();

  // ---- the frame loop
  // Runs one frame of `dt` seconds.
  void step(float dt);
  [[nodiscard]] const Time& time() const { return time_; }
  [[nodiscard]] FramePhase phase() const { return phase_; }
  [[nodiscard]] Random& random() { return random_; }
  // The local date and time; tests and the runner may fix the clock.
  [[nodiscard]] DateTime localTime() const { return clock_ ? clock_() : systemLocalTime(); }
  void setClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }
  // Frames per second the real-time loop aims at (the headless runner steps as told).
  [[nodiscard]] int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }
  [[nodiscard]] Assets& assets() { return assets_; }
  // Asks the main loop to end after this frame (the device's quit).
  void requestQuit() { quitRequested_ = true; }
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  // True while the world is being taken down (singletons must not be re-created then).
  [[nodiscard]] bool tearingDown() const { return tearingDown_; }

  // ---- objects
  // A new active object, a root of the active scene or a child of `parent`.
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  // Destruction takes effect at the end of the frame; until then the object still reads as live.
  void destroy(GameObject* object);
  void destroy(Component* component);
  // Keeps the object's root alive across scene loads.
  void dontDestroyOnLoad(GameObject* object);
  // Copies an object subtree (a template or a live object) under `parent` (or as a root of the
  // active scene). References inside the subtree go to the copies; the copies are configured
  // before any of their awake or onEnable runs. Local position, rotation and scale are kept.
  GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* instantiate(const Template& original, GameObject* parent = nullptr);
  // The same, with the copy's root switched off before it is put in place, whatever the
  // original's flag: the caller configures it and then activates it.
  GameObject* instantiateInactive(const GameObject& original, GameObject* parent = nullptr);
  GameObject* instantiateInactive(const Template& original, GameObject* parent = nullptr);
  // A template file by asset path (nothing, and a log line, if it cannot be loaded).
  [[nodiscard]] Template* loadTemplate(std::string_view assetPath, std::string* why = nullptr);

  // The first component of class T on an active object of the loaded scenes, in creation order.
  template <class T>
  [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  // An active object by its path from its scene's root ("Canvas/Window").
  [[nodiscard]] GameObject* findObject(std::string_view path) const;
  // Every object of the loaded scenes, depth first.
  void forEachObject(const std::function<void(GameObject&)>& fn) const;

  // ---- scenes ("Scenes/<name>.json" in the assets folder)
  // Loads a scene in place of the loaded ones (objects kept by dontDestroyOnLoad stay). Outside
  // the frame it happens now; during a frame it happens at the frame's end and the result only
  // tells whether the file could be read. A scene that fails to load changes nothing.
  LoadResult loadScene(std::string_view name);
  // Loads a scene from a file path rather than by name (the runner and tests use it).
  LoadResult loadSceneFile(const std::filesystem::path& file, std::string name = {});
  // Starts loading a scene over the following frames.
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  [[nodiscard]] Scene* activeScene();
  [[nodiscard]] Scene& persistentScene() const { return *persistent_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Changes with every scene load and differs between worlds of one process, so that a check
  // meant to run once per load can tell a new load from the one it has seen.
  [[nodiscard]] std::uint64_t sceneLoadNumber() const { return sceneLoadNumber_; }

  // ---- engine modules
  void addSystem(FrameSystem* system);
  void removeSystem(FrameSystem* system);
  // The watcher hears of components added from now on; it must leave before it is destroyed.
  void addComponentWatcher(ComponentWatcher* watcher);
  void removeComponentWatcher(ComponentWatcher* watcher);
  // By a number each service type draws once (see detail::serviceSlot): a look-up is an index.
  template <class T>
  void setService(T* service) {
    const std::size_t slot = detail::serviceSlot<std::remove_cv_t<T>>();
    if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
    services_[slot] = const_cast<std::remove_cv_t<T>*>(service);
  }
  template <class T>
  [[nodiscard]] T* service() const {
    const std::size_t slot = detail::serviceSlot<std::remove_cv_t<T>>();
    return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
  }

  // ---- used by GameObject, Component and the routines
  void registerComponent(Component& c);
  void unregisterComponent(Component& c);
  void componentBecameEnabled(Component& c);
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(Component& owner, RoutineId id);
  void stopRoutinesOf(Component& owner);
  [[nodiscard]] std::uint64_t frameNumberForNewWaits() const { return time_.frameCount; }
  [[nodiscard]] const std::vector<Component*>& components() const { return components_; }

 private:
  struct PendingLoad {
    std::string name;
    std::filesystem::path file;
  };

  void runStart();
  void runUpdate();
  void runRoutines();
  void runLateUpdate();
  void endOfFrame();
  void destroyNow(GameObject& object);
  GameObject* place(std::unique_ptr<GameObject> copy, GameObject* parent);
  void destroyComponentNow(Component& component);
  void unregisterSubtree(GameObject& object);
  void runRoutine(RoutineState& state);
  void finishRoutine(RoutineState& state);
  LoadResult replaceScenes(std::shared_ptr<PreparedScene> prepared);
  void advanceAsyncLoads();
  void compact();
  // The file of a named scene; `refused` says why when it is there but may not be read.
  [[nodiscard]] std::filesystem::path sceneFile(std::string_view name, std::string& refused) const;

  WorldSettings settings_;
  Time time_;
  Random random_;
  std::function<DateTime()> clock_;
  int targetFrameRate_ = 60;
  Assets assets_;
  FramePhase phase_ = FramePhase::Idle;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
  World* previousCurrent_ = nullptr;

  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Component*> components_;  // creation order; null where one was removed
  std::size_t removedComponents_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::vector<FrameSystem*> systems_;
  std::vector<ComponentWatcher*> watchers_;
  std::vector<void*> services_;  // by service slot; null where none is set
  std::optional<PendingLoad> pendingLoad_;
  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
  std::uint64_t sceneLoadNumber_;
};

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->destroyRequested() || !c->gameObject()->scene()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = componentCast<T>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->destroyRequested() || !c->gameObject()->scene()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = componentCast<T>(c)) out.push_back(t);
  }
  return out;
}

}  // namespace engine
