#pragma once
// A follower: one joined animal in the line behind the player. It walks after the place ahead
// of it, keeps a gap of 32 units, runs with the player and looks in four directions.

#include <string>

#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace Map {

class PlayerController : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody2D> rigid2D;
  float walkSpeed = 300;  // units per second at 60 frames per second, as for the player
  engine::Ref<engine::Animator> playerAnima;
  engine::Ref<engine::SortingGroup> sorting;
  float weight = 1;  // put on a switch while inside its trigger
  engine::Vector3 thisPos;
  engine::Vector2 controllPad;
  int angle = 0;  // 1 up, 3 right, 5 down, 7 left; 0 none
  int mySortingOrder = 0;
  int attendanceNum = 0;  // place in the line: 1 is directly behind the player
  bool isStairs = false;

  template <class V>
  void fields(V& v) {
    v("rigid2D", rigid2D);
    v("walkSpeed", walkSpeed);
    v("playerAnima", playerAnima);
    v("sorting", sorting);
    v("weight", weight);
    v("thisPos", thisPos);
    v("controllPad", controllPad);
    v("angle", angle);
    v("mySortingOrder", mySortingOrder);
    v("attendanceNum", attendanceNum);
    v("isStairs", isStairs);
  }

  void AttendanceNumSet(int num, bool plus);
  // Places the follower at (pos.x, pos.y), keeping its depth; the time is not used.
  void PlayerMove(engine::Vector3 pos, float time);
  void PlayerAnimation(const std::string& name);

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
  void onTriggerExit2D(engine::Collider2D& other) override;

 private:
  void play(std::string_view state);
  void chooseDirection(engine::Vector2 v, float speed);
  // Writes this follower's place of the line; place 0 is the player's and is never written.
  void publish(engine::Vector3 position);
  // The line has places 0 … kLineLength−1; a follower needs one ahead of it.
  [[nodiscard]] bool placeValid();

  bool reportedPlace_ = false;
  bool reportedAnima_ = false;
};

}  // namespace Map
