#pragma once
// The crane game window: a claw hangs at the top of a glass box, moves left and right, drops,
// closes its two arms, rises and goes back to its home column over the chute. Vegetables that
// fall into the chute count towards the stage's order; three orders before the clock runs out
// win. The claw's grip and rising speed follow a motivation that fades and is kept up by typing
// Y-O-U-C-A-N-D-O-I-T (or by moving the stick up and down in turn).
//
// The claw and its arms are real bodies: the claw a dynamic body without gravity or turning, each
// arm a dynamic body hinged to it with a motor, the vegetables dynamic bodies that fall by their
// own pull (the field's scene has no gravity). All of them sit on the UI layer, so they never meet
// the field's bodies.

#include <array>

#include "dialog/selection_widgets.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/button.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/text.hpp"

namespace MiniGame {

class CraneGameController : public engine::Component {
 public:
  static constexpr int kKinds = 3;
  static constexpr int kLetters = 10;

  engine::Ref<engine::AudioClip> jingle, don, set, get, music, stock;
  engine::Ref<engine::Button> Lbutton, Rbutton, Dbutton;
  engine::Ref<engine::GameObject> EndCheck;
  engine::Ref<engine::Rigidbody2D> SlothRigid, LArmRigid, RArmRigid;
  engine::Ref<engine::HingeJoint2D> LArm, RArm;
  engine::Ref<engine::Image> gauge;
  engine::Ref<engine::GameObject> pressImage, rotateImage;
  engine::Ref<engine::Text> pressButtonText;
  engine::Ref<engine::GameObject> tamashii;
  engine::Ref<Dialog::NumberSet> timeNumber;
  engine::Ref<engine::GameObject> HukidasiAi, HukidasiKi;
  engine::Ref<engine::Animator> boxAnima, oderAnima, startAnima, endAnima;
  std::array<engine::Ref<engine::GameObject>, kKinds> stageObj{};
  std::array<engine::Ref<engine::Text>, kKinds> vegitext{};
  float antiMotivation = 0.075f;
  engine::Ref<engine::GameObject> originPosObj;
  engine::Ref<engine::Button> yesButton, noButton;
  float moveSpeed = 100;
  float downSpeed = 100;
  float timer = 150;
  float downTimer = 0;
  bool isStart = false;
  bool isEndCheck = false;
  bool isDown = false;
  bool isCatchTimer = false;
  bool isCatch = false;
  bool isUp = false;
  bool isReturn = false;
  bool isGameSet = false;
  float motivation = 1;
  int pressKeyID = 0;
  int stageNum = 0;
  int credit = 5;
  std::array<int, kKinds> oder{1, 0, 0};
  std::array<int, kKinds> stage0{1, 0, 0};
  std::array<int, kKinds> stage1{2, 1, 0};
  std::array<int, kKinds> stage2{1, 1, 1};
  engine::Vector3 originPos;
  engine::Ref<engine::Image> quitGauge;
  float quitCounter = 0;

  template <class V>
  void fields(V& v) {
    v("jingle", jingle);
    v("don", don);
    v("set", set);
    v("get", get);
    v("music", music);
    v("stock", stock);
    v("Lbutton", Lbutton);
    v("Rbutton", Rbutton);
    v("Dbutton", Dbutton);
    v("EndCheck", EndCheck);
    v("SlothRigid", SlothRigid);
    v("LArmRigid", LArmRigid);
    v("RArmRigid", RArmRigid);
    v("LArm", LArm);
    v("RArm", RArm);
    v("gauge", gauge);
    v("pressImage", pressImage);
    v("rotateImage", rotateImage);
    v("pressButtonText", pressButtonText);
    v("tamashii", tamashii);
    v("timeNumber", timeNumber);
    v("HukidasiAi", HukidasiAi);
    v("HukidasiKi", HukidasiKi);
    v("boxAnima", boxAnima);
    v("oderAnima", oderAnima);
    v("startAnima", startAnima);
    v("endAnima", endAnima);
    v("stageObj", stageObj);
    v("vegitext", vegitext);
    v("antiMotivation", antiMotivation);
    v("originPosObj", originPosObj);
    v("yesButton", yesButton);
    v("noButton", noButton);
    v("moveSpeed", moveSpeed);
    v("downSpeed", downSpeed);
    v("timer", timer);
    v("downTimer", downTimer);
    v("isStart", isStart);
    v("isEndCheck", isEndCheck);
    v("isDown", isDown);
    v("isCatchTimer", isCatchTimer);
    v("isCatch", isCatch);
    v("isUp", isUp);
    v("isReturn", isReturn);
    v("isGameSet", isGameSet);
    v("motivation", motivation);
    v("pressKeyID", pressKeyID);
    v("stageNum", stageNum);
    v("credit", credit);
    v("oder", oder);
    v("stage0", stage0);
    v("stage1", stage1);
    v("stage2", stage2);
    v("originPos", originPos);
    v("quitGauge", quitGauge);
    v("quitCounter", quitCounter);
  }

  // The letter to type at `id` (0 … 9) and whether the stick must point up for it.
  static char Letter(int id);
  static bool LetterIsUp(int id);

  void OnClickD();
  void OnClickYes();
  void OnClickNo();
  void OnClickEnd();
  void ResetGame();
  // A vegetable of that kind reached the goal.
  void SetOder(int vagitableID);

  void awake() override;
  void start() override;
  void update() override;

 private:
  void checkSettings();
  void refreshOrder();
  void showTime();
  void hints();
  // Answers true when the quit panel ended the game this frame.
  bool quitPanel(float dt);
  void letters();
  void clock(float dt);
  void motivationTick(float dt);
  void arms();
  void claw(float dt);
  void clawVelocity(engine::Vector2 v);
  [[nodiscard]] engine::Vector3 clawPosition() const;
  [[nodiscard]] float riseToHome() const;
  void setPanel(bool open);
  void quit();
  void report(int item, int value);
  void nextStage();
  void StartGame();

  engine::Routine StartWait();
  engine::Routine CatchTimer();
  engine::Routine NextStageWait();
  engine::Routine StartNextStageWait();
  engine::Routine EndWait(bool complete);

  bool set_ = false;          // the creation work has run
  bool reported_ = false;     // the result went out; nothing may report again
  bool stageClearing_ = false;  // the move to the next stage is on its way
  long long shownTime_ = -1;  // the tenths last drawn
  engine::Vector3 originMarker_;  // where the home marker was last seen
};

class VegitableController : public engine::Component {
 public:
  engine::Ref<CraneGameController> crane;
  int vegitableID = 0;
  engine::Ref<engine::GameObject> particle;
  engine::Vector3 originPos;
  bool get = false;
  // The pull on the vegetable, units / s²: the window brings its own, as the field has none.
  engine::Vector2 gravity{0, -313.92f};

  template <class V>
  void fields(V& v) {
    v("crane", crane);
    v("vegitableID", vegitableID);
    v("particle", particle);
    v("originPos", originPos);
    v("get", get);
    v("gravity", gravity);
  }

  // Back home, shifted by up to 30 units either way.
  void ResetPos();

  void awake() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;

 private:
  engine::Routine GetWait();
  bool awoke_ = false;
};

class TamashiiController : public engine::Component {
 public:
  engine::Ref<engine::Transform> targetPos;

  template <class V>
  void fields(V& v) {
    v("targetPos", targetPos);
  }
  void update() override;
};

class OriginPositionSet : public engine::Component {
 public:
  engine::Vector3 pos;

  template <class V>
  void fields(V& v) {
    v("pos", pos);
  }
  void awake() override;
  void lateUpdate() override;

 private:
  bool recorded_ = false;
};

}  // namespace MiniGame
