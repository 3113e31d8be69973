#pragma once
// The player character of the field: steered by the pad, eight directions, running, the water
// shot, switches and stairs, hits by enemies and thunder, the speech bubble and the pop-ups of a
// found acorn or egg. Scripts reach it only through MapManager.

#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/particles/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/canvas.hpp"
#include "engine/render/ui/text.hpp"

namespace Map {

class HumanController : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody2D> rigid2D;
  float walkSpeed = 300;  // units per second at 60 frames per second; running doubles it
  engine::Ref<engine::Animator> playerAnima;
  engine::Ref<engine::SortingGroup> sorting;
  float weight = 1;  // put on a switch while inside its trigger
  engine::Ref<engine::Text> hukidashiText;
  engine::Ref<engine::Canvas> hukidashiCanvas;
  engine::Ref<engine::Template> acornObj;  // root carries Map.getAcornDisplayController
  engine::Ref<engine::Template> eggObj;    // root carries Map.getAcornDisplayController
  engine::Ref<engine::ParticleSystem> electricParticle;
  engine::Ref<engine::Template> waterSplash;  // root carries Map.WaterSplashController
  engine::Ref<engine::AudioClip> waterSound;
  engine::Ref<engine::GameObject> eventCtrl;  // the game-over chain
  engine::Vector3 thisPos;
  engine::Vector2 controllPad;
  engine::Vector2 lastControllPad{0, -1};
  int angle = 0;  // 1 up, 2 up-right … 8 up-left clockwise; 0 none
  int mySortingOrder = 0;
  bool wakeup = false;
  int attendanceNum = 0;
  bool isStairs = false;
  bool gameOver = false;
  bool angleWait = false;
  float moveTime = 0;  // seconds
  engine::Vector2 targetVector;
  float waterTime = 0;  // seconds
  bool waterFlag = false;

  template <class V>
  void fields(V& v) {
    v("rigid2D", rigid2D);
    v("walkSpeed", walkSpeed);
    v("playerAnima", playerAnima);
    v("sorting", sorting);
    v("weight", weight);
    v("hukidashiText", hukidashiText);
    v("hukidashiCanvas", hukidashiCanvas);
    v("acornObj", acornObj);
    v("eggObj", eggObj);
    v("electricParticle", electricParticle);
    v("waterSplash", waterSplash);
    v("waterSound", waterSound);
    v("eventCtrl", eventCtrl);
    v("thisPos", thisPos);
    v("controllPad", controllPad);
    v("lastControllPad", lastControllPad);
    v("angle", angle);
    v("mySortingOrder", mySortingOrder);
    v("wakeup", wakeup);
    v("attendanceNum", attendanceNum);
    v("isStairs", isStairs);
    v("gameOver", gameOver);
    v("angleWait", angleWait);
    v("moveTime", moveTime);
    v("targetVector", targetVector);
    v("waterTime", waterTime);
    v("waterFlag", waterFlag);
  }

  // time ≤ 0: placed at (pos.x, pos.y, 200) at once. time > 0 (seconds): walks towards pos for
  // that long, even while a window is open; it does not stop at pos.
  void PlayerMove(engine::Vector3 pos, float time);
  // Plays a state and keeps the direction states off it for `seconds`.
  void PlayerAnimation(const std::string& name, float seconds);
  void AttendanceNumSet(int num, bool plus);
  // The hit: frozen, "Damage" shown, message mode on and the game-over chain enabled.
  void Damage();
  void RestGameOver();
  // Shows the speech bubble with `serifu` for 2 seconds.
  void OpenHukidashi(const std::string& serifu);
  void GetAcorn();
  void GetEgg();

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;
  void onCollisionEnter2D(engine::Collision2D& collision) override;

 private:
  void publishPosition(engine::Vector3 position);
  void play(std::string_view state);
  void setVelocity(engine::Vector2 velocity);
  void setAnimationSpeed(float speed);
  // The direction choice: the shot pose, the stairs, the eight zones, then the standing state.
  void chooseDirection(engine::Vector2 v, float speed);
  void turnTowardsCameraTarget();
  void shootWater();
  // A pop-up from one of the templates; logs and shows nothing when it cannot be made.
  void showPopUp(const engine::Ref<engine::Template>& popUp, const char* field);
  // Logs a missing scene setting once per field.
  void missing(const char* field, unsigned bit);
  engine::Routine AngleWaitTimer(float seconds);
  engine::Routine CloseHukidashi();

  engine::RoutineId angleWaitRoutine_{};
  engine::RoutineId hukidashiRoutine_{};
  unsigned reported_ = 0;
};

}  // namespace Map
