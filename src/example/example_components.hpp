#pragma once
// Small components that the example scene uses to show the engine at work: a per-frame update,
// a waiting routine, templates copied at run time and destruction.

#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"

namespace Example {

// Turns its object about z at a steady speed.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90;

  template <class V>
  void fields(V& v) {
    v("degreesPerSecond", degreesPerSecond);
  }
  void update() override;
};

// Shows and hides a target object every `interval` seconds from a waiting routine.
class Blinker : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  float interval = 0.5f;

  template <class V>
  void fields(V& v) {
    v("target", target);
    v("interval", interval);
  }
  void start() override;

 private:
  engine::Routine blink();
};

// Copies a template under its object every `interval` seconds, `count` times in all.
class Spawner : public engine::Component {
 public:
  engine::Ref<engine::Template> prefab;
  float interval = 0.25f;
  int count = 3;
  engine::Vector3 step{16, 0, 0};

  template <class V>
  void fields(V& v) {
    v("prefab", prefab);
    v("interval", interval);
    v("count", count);
    v("step", step);
  }
  void start() override;

 private:
  engine::Routine spawn();
};

// Destroys its own object after `seconds`, counting down per frame.
class Lifetime : public engine::Component {
 public:
  float seconds = 1;

  template <class V>
  void fields(V& v) {
    v("seconds", seconds);
  }
  void update() override;
  void onDestroy() override;
};

// Logs a greeting naming another object once, before its first frame.
class Greeter : public engine::Component {
 public:
  std::string message = "hello";
  engine::Ref<engine::GameObject> friendObject;

  template <class V>
  void fields(V& v) {
    v("message", message);
    v("friendObject", friendObject);
  }
  void start() override;
};

// Logs each press of the named input actions ("Check pressed"), to show scripted input arriving.
class ActionEcho : public engine::Component {
 public:
  std::vector<std::string> actions{"Check", "Run", "Option"};

  template <class V>
  void fields(V& v) {
    v("actions", actions);
  }
  void update() override;
};

}  // namespace Example
