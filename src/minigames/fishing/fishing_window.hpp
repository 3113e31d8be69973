#pragma once
// Fishing: a message window over a pond. The hook runs sideways along the surface; select casts
// it and it sinks at a steady rate while the fish swim below on their own animations. The first
// fish to touch the sinking hook bites, and a second later its id is reported. Attack (or the
// hook passing the bottom) reels in to aim again; attack while aiming gives up (report 21).
// Opened only by MessageWindowManager::SetFishingWindow, which picks the pond first.

#include <array>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/animation/animator.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace MiniGame {

class FishingWindowController : public engine::Component {
 public:
  static constexpr int kGiveUp = 21;  // fish ids must differ from it
  static constexpr float kSideSpeed = 200;
  static constexpr float kSinkSpeed = 200;
  static constexpr float kBiteSeconds = 1;

  int stageID = 0;
  int cursorMax = 310;
  std::array<engine::Ref<engine::GameObject>, 2> Stage{};
  engine::Ref<engine::GameObject> cursor;        // the hook, tagged "Goal"
  engine::Ref<engine::GameObject> cursorObject;  // its picture while aiming
  engine::Ref<engine::GameObject> floatObject;   // left where the cast was made
  engine::Ref<engine::AudioClip> castSe, hitSe;
  engine::Ref<engine::Image> exclamation;
  bool getting = false;  // the line is out
  bool end = false;      // a fish has bitten
  float originY = 0;     // the surface
  engine::Ref<engine::RectTransform> line;  // from the float down to the sinking hook

  template <class V>
  void fields(V& v) {
    v("stageID", stageID);
    v("cursorMax", cursorMax);
    v("Stage", Stage);
    v("cursor", cursor);
    v("cursorObject", cursorObject);
    v("floatObject", floatObject);
    v("castSe", castSe);
    v("hitSe", hitSe);
    v("exclamation", exclamation);
    v("getting", getting);
    v("end", end);
    v("originY", originY);
    v("line", line);
  }

  void SetStageId(int id);
  // A fish touched the hook. Only the first bite counts.
  void GetFish(int fishID);
  // Whether a touch now would be a bite: the line is out and nothing has bitten yet.
  [[nodiscard]] bool biting() const { return getting && !reported_; }

  // The on-screen pad and buttons sort above the window while it is open (it covers the whole
  // screen, so a touch player would aim, cast and give up blind), and back below it after.
  static constexpr int kControlsAbove = 110;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  engine::Routine WaitEnd(int fishID);
  void liftControls(bool lift);
  void reelIn();
  void drawLine();
  void report(int value);

  bool reported_ = false;
  bool lifted_ = false;
  int controlsOrder_ = 0;  // the controls' own order, put back when the window goes
};

// One fish: swims by its own animation, from a random point of the cycle so the fish of a pond
// are out of step, and stops on touching the hook.
class FishController : public engine::Component {
 public:
  int fishID = 1;
  std::string fishAnimationName = "FishMove1";
  engine::Ref<FishingWindowController> fishingWindowController;
  engine::Ref<engine::Animator> fishAnima;

  template <class V>
  void fields(V& v) {
    v("fishID", fishID);
    v("fishAnimationName", fishAnimationName);
    v("fishingWindowController", fishingWindowController);
    v("fishAnima", fishAnima);
  }

  void start() override;
  void onTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace MiniGame
