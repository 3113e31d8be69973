#pragma once
// One die of the dice bowl on the 3D physics world. Until the bowl has turned it floats without
// gravity, spinning about its own axis (fifty times as fast while select is held); on the release
// of select, or at once while its `maximumObj` badge is shown (an opponent's throw), it is flung
// into the bowl. Each frame it reads the face on top from the depth of its six face markers.

#include <array>
#include <span>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/rigidbody3d.hpp"
#include "engine/render/particles/particle_system.hpp"

namespace MiniGame {

class DiceDisplayController;

class diceThrow : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody3D> diceRigid;         // the die's body
  engine::Ref<engine::ParticleSystem> shineParticle;  // played on the first touch
  engine::Ref<engine::GameObject> maximumObj;         // shown for an automatic throw
  // The marker at the centre of each face; entry k marks the face with k + 1 pips.
  std::array<engine::Ref<engine::GameObject>, 6> _diceSpots{};
  engine::Ref<DiceDisplayController> diceDisplay;  // the bowl: the die waits for its turn
  bool sixDice = false;                            // always counts as six
  bool isThrow = false;
  bool isShine = false;   // has touched something
  bool autoStart = false;
  int numberDisp = 0;          // the face on top
  engine::Vector3 moving{};    // this frame's spin, radians per second
  engine::Vector3 diceRotate{};  // the die's own spin axis and rate, radians per second

  template <class V>
  void fields(V& v) {
    v("diceRigid", diceRigid);
    v("shineParticle", shineParticle);
    v("maximumObj", maximumObj);
    v("_diceSpots", _diceSpots);
    v("diceDisplay", diceDisplay);
    v("sixDice", sixDice);
    v("isThrow", isThrow);
    v("isShine", isShine);
    v("autoStart", autoStart);
    v("numberDisp", numberDisp);
    v("moving", moving);
    v("diceRotate", diceRotate);
  }

  // Stores the mode and shows the badge exactly for an automatic throw.
  void AutoStartSet(bool autoValue);
  // The die that always shows six (the player's six-sided dice).
  void ChangeMaterial();

  // The face whose marker is nearest the viewer (smallest z), a later marker winning a tie;
  // 1 … 6, or 0 when no marker is given.
  [[nodiscard]] static int topFace(std::span<const engine::Vector3, 6> markers, std::span<const bool, 6> present);
  // Reads the face on top into numberDisp (6 for a six-sided die).
  void readTopFace();
  // Has the body and the bowl it needs to be thrown.
  [[nodiscard]] bool canThrow() const { return diceRigid && diceDisplay; }

  void awake() override;
  void update() override;
  void onCollisionEnter3D(engine::Collision3D& collision) override;

 private:
  void throwDie();
};

}  // namespace MiniGame
