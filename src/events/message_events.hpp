#pragma once
// The steps that show a message window: a message with optional choices, an item or water
// given with a message, and a fortune. They show the "button36" prompt and finish in the first
// frame in which the window has reported.

#include <string>
#include <vector>

#include "events/event_step.hpp"

namespace Events {

class MessageEventController : public engine::Component {
 public:
  int faceID = 0;
  std::vector<std::string> messagesKey = std::vector<std::string>(1);
  std::vector<std::string> choiceTextsKey = std::vector<std::string>(4);
  Successors eventCtrl = Successors(4);
  int quotaValue = 0;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("messagesKey", messagesKey);
    v("choiceTextsKey", choiceTextsKey);
    v("eventCtrl", eventCtrl);
    v("quotaValue", quotaValue);
    v("isStart", isStart);
  }
  // The answers offered: `choiceTextsKey` without its trailing empty entries, so the default
  // four empty keys ask nothing. An empty key before a later answer keeps its place.
  [[nodiscard]] std::vector<std::string> Answers() const;
  // What is wrong with `choiceTextsKey` (an empty key before a later answer), with the object's
  // path; empty when nothing is. Logged when the step wakes; a check of a whole scene may call it
  // for steps still asleep.
  [[nodiscard]] std::string AnswerKeysProblem() const;
  // Logs that problem once per step: at load (by the scene's check) or when the step wakes.
  void TellAnswerKeysProblem();

  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  bool answerKeysTold_ = false;
};

class ItemGetEventController : public engine::Component {
 public:
  int faceID = 101;
  std::vector<std::string> messagesKey{"message2"};
  Successor eventCtrl;
  int itemID = 0;
  int getValue = 1;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("messagesKey", messagesKey);
    v("eventCtrl", eventCtrl);
    v("itemID", itemID);
    v("getValue", getValue);
    v("isStart", isStart);
  }
  void SetValue(int setValue) { getValue = setValue; }
  void onEnable() override;
  void update() override;
};

class WaterGetEventController : public engine::Component {
 public:
  int faceID = 101;
  std::vector<std::string> messagesKey{"message2"};
  Successor eventCtrl;
  int getValue = 1;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("messagesKey", messagesKey);
    v("eventCtrl", eventCtrl);
    v("getValue", getValue);
    v("isStart", isStart);
  }
  void SetValue(int setValue) { getValue = setValue; }
  void onEnable() override;
  void update() override;
};

// Tells a fortune: the name of a story event still ahead (a flag from 1 to 190 that is clear).
// When every one of them is set there is nothing left to foretell, and the step shows no window
// and goes on in its next frame.
class FortuneMessageEventController : public engine::Component {
 public:
  int faceID = 12;
  Successor eventCtrl;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("eventCtrl", eventCtrl);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;

 private:
  bool shown_ = false;
};

// The item name that fills the "{0}" of an item message: with the count when more than one.
[[nodiscard]] std::string ItemNameWithCount(int itemID, int count, int language);

}  // namespace Events
