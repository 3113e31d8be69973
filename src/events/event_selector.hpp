#pragma once
// Starters of scripted scenes: the selector on a field object (prompt, speech bubble, the chain
// chosen by flags, started by the select button while the player faces it, or on contact), the
// automatic starter, the selector of a defeated enemy, and two flag-driven swaps.

#include <string>
#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "events/event_step.hpp"

namespace Events {

// What keeps this world's scripted scenes from running: a missing manager or window template,
// a dialog flag nothing will clear. `blocking` holds what stops every talk, `notes` what only
// takes something away (docs/conversation-scene.md). Looks, never creates a manager.
struct ConversationCheck {
  std::vector<std::string> blocking;
  std::vector<std::string> notes;
};
[[nodiscard]] ConversationCheck checkConversationNeeds(const engine::World& world);

class EventSelector : public engine::Component {
 public:
  bool StartWithCollision = false;
  Successors eventCtrl = Successors(1);
  std::vector<int> checkFlagNum;
  std::vector<engine::Ref<engine::GameObject>> activeObj;
  std::vector<engine::Ref<engine::GameObject>> passiveObj;
  std::string selectButtonText = "button35";
  std::vector<std::string> selectButtonTexts;
  engine::Ref<engine::GameObject> hukidashi;
  bool playerStay = false;

  template <class V>
  void fields(V& v) {
    v("StartWithCollision", StartWithCollision);
    v("eventCtrl", eventCtrl);
    v("checkFlagNum", checkFlagNum);
    v("activeObj", activeObj);
    v("passiveObj", passiveObj);
    v("selectButtonText", selectButtonText);
    v("selectButtonTexts", selectButtonTexts);
    v("hukidashi", hukidashi);
    v("playerStay", playerStay);
  }

  [[nodiscard]] int checkFlag() const { return CheckFlag(checkFlagNum); }

  void onEnable() override;
  void start() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  [[nodiscard]] bool fieldIdle() const;
  [[nodiscard]] bool facesPlayer() const;
  [[nodiscard]] engine::GameObject* branch(int k) const;
  void startChain(int k);
  void showPrompt(int k);

  bool promptPending_ = false;  // met while a window was open: the prompt shows once the field is idle
};

class AutoEventStarter : public engine::Component {
 public:
  engine::Ref<engine::GameObject> eventCtrl;
  int checkFlagNum = 0;
  bool eventStart = false;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("checkFlagNum", checkFlagNum);
    v("eventStart", eventStart);
  }
  void start() override;
  void update() override;
};

// Its chain begins with a camera step; until those steps exist it names the step's object.
class OverHeatEventSelector : public engine::Component {
 public:
  engine::Ref<engine::GameObject> eventCtrl;
  int checkFlagNum = 0;
  engine::Ref<engine::GameObject> activeObj;
  engine::Ref<engine::GameObject> passiveObj;

  template <class V>
  void fields(V& v) {
    v("eventCtrl", eventCtrl);
    v("checkFlagNum", checkFlagNum);
    v("activeObj", activeObj);
    v("passiveObj", passiveObj);
  }
  void EventStart();
  void onEnable() override;
};

class ChangeSpriteEventSelector : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::Sprite> changedSprite;
  int flagID = 0;

  template <class V>
  void fields(V& v) {
    v("spriteRenderer", spriteRenderer);
    v("changedSprite", changedSprite);
    v("flagID", flagID);
  }
  void onEnable() override;
};

// Shows its object exactly while flag ID is clear. It also runs when its object is enabled, as the
// other flag tests do, so a map reload hides what the story has removed.
class AutoFlagActiveChanger : public engine::Component {
 public:
  int ID = 0;

  template <class V>
  void fields(V& v) {
    v("ID", ID);
  }
  void OnEbable();
  void onEnable() override { OnEbable(); }
};

}  // namespace Events
