#pragma once
// The steps that change the game state without a message: an animal joining the line, a save at
// a save point, the save-data display, and the ends of a scene and of the game.

#include "events/event_step.hpp"

namespace Events {

class AnimalJoinEventController : public engine::Component {
 public:
  Successor eventCtrl;
  int animalID = 0;
  engine::Ref<engine::GameObject> passiveObj;
  bool useThisObjectPosition = false;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("animalID", animalID);
    v("passiveObj", passiveObj);
    v("useThisObjectPosition", useThisObjectPosition);
  }
  void onEnable() override;
};

class DataSaveEventController : public engine::Component {
 public:
  engine::Ref<engine::Transform> savePos;
  Successor eventCtrl;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("savePos", savePos);
    v("eventCtrl", eventCtrl);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;
};

class DataWindowOpenEventController : public engine::Component {
 public:
  Successor eventCtrl;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;
};

class EndEventController : public engine::Component {
 public:
  bool isStart = false;
  int onFrag = 0;

  template <class V>
  void fields(V& v) {
    v("isStart", isStart);
    v("onFrag", onFrag);
  }
  void onEnable() override;
  void update() override;
};

class EndingEventController : public engine::Component {
 public:
  int onFrag = 0;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("onFrag", onFrag);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;
};

}  // namespace Events
