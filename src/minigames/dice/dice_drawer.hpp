#pragma once
// Draws the dice of the bowl in the dice window: each die's body on the 3D world, seen along +z
// as the bowl is, flat-shaded in the game's palette on the 2× grid of the window's art, a little
// larger the higher it is above the bowl's floor, with its shadow on the floor below it. The
// loaded dice (a die that always counts six) are gold with six pips on every face.

#include <array>

#include "engine/render/mesh3d.hpp"
#include "engine/render/ui/graphic.hpp"
#include "minigames/dice/dice_display_controller.hpp"
#include "minigames/dice/dice_throw.hpp"

namespace MiniGame {

class DiceBowlDrawer : public engine::Graphic {
 public:
  std::array<engine::Ref<diceThrow>, 3> dice{};
  engine::Ref<engine::GameObject> floor;  // z = 0 of this object is the top of the bowl's floor
  float dieSize = 40;        // the body's side, world units
  float nearScale = 0.003f;  // how much larger a die is drawn per unit above the floor
  int pixelSize = 2;
  engine::Color body{1.0f, 0.957f, 0.863f};
  engine::Color pip{0.165f, 0.102f, 0.094f};
  engine::Color one{0.831f, 0.290f, 0.384f};
  engine::Color sixBody{1.0f, 0.878f, 0.439f};
  engine::Color outline{0.227f, 0.165f, 0.102f};
  engine::Color shadow{0.165f, 0.102f, 0.063f, 0.31f};

  template <class V>
  void fields(V& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
    v("dice", dice);
    v("floor", floor);
    v("dieSize", dieSize);
    v("nearScale", nearScale);
    v("pixelSize", pixelSize);
    v("body", body);
    v("pip", pip);
    v("one", one);
    v("sixBody", sixBody);
    v("outline", outline);
    v("shadow", shadow);
  }

  void awake() override;
  void drawUi(engine::DrawContext& context, const engine::Rect& rect) override;

  // Where die i is drawn, in this element's own units (its centre, half its side as drawn), and
  // the turn it is drawn at; false when the die or its body is missing.
  struct Placement {
    engine::Vector2 centre;
    float halfSide = 0;
    float height = 0;  // above the floor, world units
    float unitsPerWorld = 1;
    engine::Quaternion turn;
    float depth = 0;
    bool blurred = false;  // spinning too fast for its pips to read: drawn with soft pips
  };
  [[nodiscard]] bool placement(std::size_t i, const engine::Matrix4& toLocal, Placement& out) const;
  // The turn with the face nearest the viewer brought `share` (0 … 1) of the way square to it.
  [[nodiscard]] static engine::Quaternion squared(const engine::Quaternion& turn, float share);
  static constexpr float kSquareBelowSpin = 1.5f;  // radians per second: slower dice are squared
  // Radians per second. Faster than this (shaken, or tumbling) a die's pips, redrawn at a new
  // turn every frame on the coarse grid, flicker into ragged shapes; it is drawn with soft ones.
  static constexpr float kBlurAboveSpin = 5.0f;

 private:
  engine::Mesh plain_, loaded_, plainBlur_, loadedBlur_, shadowDisc_;
};

}  // namespace MiniGame
