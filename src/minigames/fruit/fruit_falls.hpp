#pragma once
// Falling fruit: a 60-second catching game in a message window. A basket steps between five
// columns at the bottom; fruit (kinds 0 to 2) falls from the top and scores when caught, the
// chestnut burr (kind 3) stuns the basket for a second. 60 caught wins. The window reports its
// outcome through the message manager's mailbox (1 won, 2 lost, 3 quit; the item value is half
// the score, 1 on a quit) and goes. Opened only by MessageWindowManager::OpenFruitFallsDisplay.

#include <array>
#include <cstdint>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"

namespace MiniGame {

class FruitFallsController : public engine::Component {
 public:
  static constexpr float kColumn = 64;     // one step of the basket
  static constexpr float kEdge = 128;      // the outer columns
  static constexpr int kWinScore = 60;
  static constexpr float kQuitHold = 2;    // seconds select is held on the quit panel to quit

  engine::Ref<engine::AudioClip> music;
  engine::Ref<engine::Button> Lbutton, Rbutton;
  engine::Ref<engine::GameObject> EndCheck;            // the quit panel
  engine::Ref<engine::Transform> playerTransform;      // the basket; its local x is its column
  engine::Ref<Dialog::NumberSet> timeNumber, scoreNumber;
  engine::Ref<engine::Animator> startAnima, endAnima;  // the banners, both play "StartMove"
  engine::Ref<engine::Animator> fruitPlayer;           // the basket's look: "Idle", "Damage"
  engine::Ref<engine::Button> yesButton, noButton;
  int score = 0;
  int scoreDisplay = 0;  // counts towards score by one a frame
  float timer = 60;
  bool damage = false;
  bool hitThePad = false;  // a step was taken; the stick must come back to the middle first
  bool isEndCheck = false;
  bool isGameSet = false;
  engine::Ref<engine::Image> quitGauge;
  float quitCounter = 0;

  template <class V>
  void fields(V& v) {
    v("music", music);
    v("Lbutton", Lbutton);
    v("Rbutton", Rbutton);
    v("EndCheck", EndCheck);
    v("playerTransform", playerTransform);
    v("timeNumber", timeNumber);
    v("scoreNumber", scoreNumber);
    v("startAnima", startAnima);
    v("endAnima", endAnima);
    v("fruitPlayer", fruitPlayer);
    v("yesButton", yesButton);
    v("noButton", noButton);
    v("score", score);
    v("scoreDisplay", scoreDisplay);
    v("timer", timer);
    v("damage", damage);
    v("hitThePad", hitThePad);
    v("isEndCheck", isEndCheck);
    v("isGameSet", isGameSet);
    v("quitGauge", quitGauge);
    v("quitCounter", quitCounter);
  }

  void OnClickL() { Move(-kColumn); }
  void OnClickR() { Move(kColumn); }
  void OnClickYes();
  void OnClickNo();
  void OnClickEnd();  // opens or closes the quit panel
  void GetScore(int value);
  void Damage();
  // One column left or right, once per push of the stick.
  void Move(float step);

  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  engine::Routine EndWait();
  engine::Routine DamageWait();
  void setQuitPanel(bool open);
  void quit();
  // Reports once and takes the window away.
  void finish(int itemValue, int returnValue);
  void showTime();

  bool reported_ = false;
};

// The spawner: parent of the falling items. Every 0 to 1 seconds (the first after 2) an item
// drops in a random column; at most 20 of them are burrs.
class FruitsRootController : public engine::Component {
 public:
  static constexpr int kMaxBurrs = 20;

  engine::Ref<FruitFallsController> fruitFallsController;
  engine::Ref<engine::Template> fruit;  // one falling item
  float createTimer = 2;
  int kuriCount = 0;  // burrs drawn so far

  template <class V>
  void fields(V& v) {
    v("fruitFallsController", fruitFallsController);
    v("fruit", fruit);
    v("createTimer", createTimer);
    v("kuriCount", kuriCount);
  }

  void update() override;

 private:
  void create();
  bool complained_ = false;
};

// One falling item: a UI image with a 2D body that falls at `fallSpeed` (the field has no
// gravity) and hangs still while the quit panel is open.
class FruitController : public engine::Component {
 public:
  static constexpr int kKinds = 4;
  static constexpr int kBurr = 3;

  engine::Ref<engine::Rigidbody2D> thisRigid;
  engine::Ref<FruitFallsController> fruitFallsController;
  engine::Ref<engine::Image> thisImage;
  std::array<engine::Ref<engine::Sprite>, kKinds> fruitSprite{};
  engine::Ref<engine::Template> getParticle;  // the catch effect
  int fruitID = 0;
  bool get = false;  // caught or missed: it takes part no more
  float fallSpeed = 150;  // units a second

  template <class V>
  void fields(V& v) {
    v("thisRigid", thisRigid);
    v("fruitFallsController", fruitFallsController);
    v("thisImage", thisImage);
    v("fruitSprite", fruitSprite);
    v("getParticle", getParticle);
    v("fruitID", fruitID);
    v("get", get);
    v("fallSpeed", fallSpeed);
  }

  void SetFruit(int id);
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  [[nodiscard]] bool frozen() const;
};

}  // namespace MiniGame
