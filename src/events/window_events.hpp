#pragma once
// The steps that open a window, a mini-game or a battle, wait for its report in the message
// manager's mailbox and branch on it; and two small scenes of their own: a rock-paper-scissors
// exchange of speech bubbles and the bee fight on the field.

#include <array>
#include <string>
#include <vector>

#include "events/event_step.hpp"
#include "events/message_events.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/enum_names.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/text.hpp"
#include "minigames/bee/honeycomb_controller.hpp"

namespace Events {

enum class SpecialWindowTypes {
  GameOver,
  WorldMap,
  HandStamp,
  Ring,
  CraneGame,
  FruitFalls,
  SortPuzzle,
  CountTimer,
  Fishing,
  DialLock,
  PasswordHint,
  FadeOut,
  FindTheDiff,
  OperationBoard,
  Cooking,
  LogicPuzzle,
  ChargeAttack,
  Jewel,
  JewelLock,
};

// What a window type opens with on the two on-screen buttons: a text key, "" for the empty label,
// or null when the step leaves the label as it is.
struct WindowLabels {
  const char* select;
  const char* attack;
};
// The labels of a type; both null for a value outside the table.
[[nodiscard]] WindowLabels LabelsOf(SpecialWindowTypes type);

// Once the step watches and a report is in: the successor for the report, or message mode ends.
// Shared by the window, last-boss and bee-fight steps.
void BranchOnReport(engine::Component& step, const Successors& eventCtrl);

class SpecialWindowEventController : public engine::Component {
 public:
  SpecialWindowTypes SpecialWindowType = SpecialWindowTypes::GameOver;
  int windowId = 0;
  Successors eventCtrl = Successors(1);
  float breakTime = 0;  // seconds before the step watches for the report
  engine::Ref<ItemGetEventController> itemGet;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("SpecialWindowType", SpecialWindowType);
    v("windowId", windowId);
    v("eventCtrl", eventCtrl);
    v("breakTime", breakTime);
    v("itemGet", itemGet);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;

 private:
  engine::Routine Wait(float seconds);
};

class DiceEventController : public engine::Component {
 public:
  static constexpr int kQuota = 18;

  int faceID = 2;
  std::vector<std::string> messagesKey = std::vector<std::string>(1);
  Successors eventCtrl = Successors(2);  // below, equal to and above the quota
  engine::Ref<DiceEventController> diceEvent;  // the roll whose quota this roll's total sets
  bool autoThrow = false;                      // "auto" in scene files
  int quotaValue = kQuota;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("faceID", faceID);
    v("messagesKey", messagesKey);
    v("eventCtrl", eventCtrl);
    v("diceEvent", diceEvent);
    v("auto", autoThrow);
    v("quotaValue", quotaValue);
    v("isStart", isStart);
  }
  // Sets the quota of `diceEvent` now, or once its object is no longer enabled.
  void ValueSet(int value);
  void QuotaSetWait(int value);

  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  engine::Routine QuotaWait(int value);
};

enum class jankenTypes { Rock, Paper, Scissors };

class JankenEventController : public engine::Component {
 public:
  jankenTypes playerType = jankenTypes::Rock;
  jankenTypes enemyType = jankenTypes::Rock;
  engine::Ref<engine::Text> hukidashiText;
  engine::Ref<engine::Canvas> hukidashiCanvas;
  Successor eventCtrl;

  template <class V>
  void fields(V& v) {
    v("playerType", playerType);
    v("enemyType", enemyType);
    v("hukidashiText", hukidashiText);
    v("hukidashiCanvas", hukidashiCanvas);
    v("eventCtrl", eventCtrl);
  }
  // The text key of a hand; null outside the three.
  [[nodiscard]] static const char* HandKey(jankenTypes hand);

  void onEnable() override;

 private:
  engine::Routine Close();
};

class LastBossWindowEventController : public engine::Component {
 public:
  Successors eventCtrl = Successors(2);  // lost, won
  engine::Ref<engine::Animator> encounterAnima;
  engine::Ref<engine::SortingGroup> bossSorting;
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("encounterAnima", encounterAnima);
    v("bossSorting", bossSorting);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;

 private:
  engine::Routine Encounter();
};

class BeeFighterEventController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> bearObject;
  engine::Ref<MiniGame::HoneycombController> honeycomb;
  engine::Ref<engine::AudioClip> FightBGM;
  Successors eventCtrl = Successors(2);  // the honeycomb held, it broke
  bool isStart = false;

  template <class V>
  void fields(V& v) {
    v("bearObject", bearObject);
    v("honeycomb", honeycomb);
    v("FightBGM", FightBGM);
    v("eventCtrl", eventCtrl);
    v("isStart", isStart);
  }
  void onEnable() override;
  void update() override;
};

}  // namespace Events

template <>
struct engine::EnumNames<Events::SpecialWindowTypes> {
  static constexpr std::array<const char*, 19> names{
      "GameOver",   "WorldMap",  "HandStamp",      "Ring",    "CraneGame",   "FruitFalls",   "SortPuzzle",
      "CountTimer", "Fishing",   "DialLock",       "PasswordHint", "FadeOut", "FindTheDiff", "OperationBoard",
      "Cooking",    "LogicPuzzle", "ChargeAttack", "Jewel",   "JewelLock"};
};

template <>
struct engine::EnumNames<Events::jankenTypes> {
  static constexpr std::array<const char*, 3> names{"Rock", "Paper", "Scissors"};
};
