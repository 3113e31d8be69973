#include "minigames/dice/dice_drawer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace MiniGame {

void DiceBowlDrawer::awake() {
  engine::Graphic::awake();
  engine::DieStyle style;
  style.body = body;
  style.pip = pip;
  style.one = one;
  style.pipRadius = 0.17f;
  style.squarePips = true;
  plain_ = engine::dieMesh(engine::defaultDieLayout(), style);
  style.body = sixBody;
  style.allSix = true;
  loaded_ = engine::dieMesh(engine::defaultDieLayout(), style);
  // The spinning look: the pips a third of the way from the body's colour, so they read as a
  // blur of spots rather than shapes that change every frame.
  auto soft = [](engine::Color face, engine::Color spot) {
    constexpr float k = 0.4f;
    return engine::Color{engine::lerp(face.r, spot.r, k), engine::lerp(face.g, spot.g, k), engine::lerp(face.b, spot.b, k), spot.a};
  };
  style.allSix = false;
  style.body = body;
  style.pip = soft(body, pip);
  style.one = soft(body, one);
  plainBlur_ = engine::dieMesh(engine::defaultDieLayout(), style);
  style.allSix = true;
  style.body = sixBody;
  style.pip = soft(sixBody, pip);
  loadedBlur_ = engine::dieMesh(engine::defaultDieLayout(), style);
  // The shadow: a flat octagon facing the viewer, a little wider than a die.
  std::vector<engine::Vector3> disc;
  for (int k = 0; k < 8; ++k) {
    float a = (22.5f + 45.0f * k) * engine::kDegToRad;
    disc.push_back({std::cos(a) * 1.15f, std::sin(a) * 0.95f, 0});
  }
  shadowDisc_.polygon(disc, shadow);
  if (!(dieSize > 0)) {
    engine::Log::error(gameObject()->path() + ": DiceBowlDrawer.dieSize " + std::to_string(dieSize) +
                       " is not above 0; 40 is used");
    dieSize = 40;
  }
}

bool DiceBowlDrawer::placement(std::size_t i, const engine::Matrix4& toLocal, Placement& out) const {
  const diceThrow* die = dice[i].get();
  if (!die || !die->diceRigid) return false;
  const engine::Transform& t = die->gameObject()->transform();
  engine::Vector3 at = t.position();
  float floorZ = floor ? floor->transform().position().z : 0;
  out.height = std::max(0.0f, floorZ - at.z);  // the viewer is at −z
  float unitsPerWorld = toLocal.transformVector({1, 0, 0}).length();
  out.unitsPerWorld = unitsPerWorld;
  out.centre = toLocal.transformPoint(at).xy();
  out.halfSide = dieSize * 0.5f * unitsPerWorld * (1 + out.height * std::max(0.0f, nearScale));
  out.turn = t.rotation();
  out.depth = at.z;
  out.blurred = die->diceRigid->angularVelocity().length() > kBlurAboveSpin;
  if (die->isShine) {
    // A landed die that comes to rest tilted (on another die, against the wall) is drawn with the
    // face on top squared to the viewer, so the face it counts reads plainly. Only the drawing
    // turns, and only as the die slows: a tumbling die is drawn as it is.
    float spin = die->diceRigid->angularVelocity().length();
    float share = std::clamp(1.0f - spin / kSquareBelowSpin, 0.0f, 1.0f);
    if (share > 0) out.turn = squared(out.turn, share);
  }
  return true;
}

engine::Quaternion DiceBowlDrawer::squared(const engine::Quaternion& turn, float share) {
  const engine::DieLayout layout = engine::defaultDieLayout();
  engine::Vector3 top{0, 0, -1};
  float nearest = INFINITY;
  for (const engine::Vector3& face : layout) {
    engine::Vector3 v = (turn * face).normalized();
    if (v.z < nearest) {
      nearest = v.z;
      top = v;
    }
  }
  const engine::Vector3 viewer{0, 0, -1};
  engine::Vector3 axis = engine::Vector3::cross(top, viewer);
  float sine = axis.length();
  if (sine < 1e-6f) return turn;  // already square (a face is never turned fully away)
  float angle = std::atan2(sine, engine::Vector3::dot(top, viewer)) * engine::kRadToDeg * share;
  return engine::Quaternion::angleAxis(angle, axis * (1.0f / sine)) * turn;
}

void DiceBowlDrawer::drawUi(engine::DrawContext& context, const engine::Rect&) {
  engine::Color c = drawColor();
  if (c.a <= 0) return;
  engine::Matrix4 toLocal = context.worldMatrix().inverseAffine();
  std::vector<engine::MeshInstance> shadows, bodies;
  for (std::size_t i = 0; i < dice.size(); ++i) {
    Placement p;
    if (!placement(i, toLocal, p)) continue;
    engine::MeshView view;
    view.pixelSize = pixelSize;
    // Mostly from the viewer's side, so the face on top (the one that counts) is the lightest.
    view.light = {-0.3f, 0.45f, -0.84f};
    view.tint = c;
    // The light is up and to the left, so a raised die's shadow falls down and to the right.
    engine::MeshView s = view;
    s.centre = p.centre + engine::Vector2{0.2f, -0.2f} * (p.height * p.unitsPerWorld);
    s.scale = dieSize * 0.5f * p.unitsPerWorld;
    s.shadeSteps = 1;
    s.usePalette = false;
    shadows.push_back({&shadowDisc_, s});
    view.rotation = p.turn;
    view.centre = p.centre;
    view.scale = p.halfSide;
    view.depth = p.depth;
    view.outline = outline;
    const engine::Mesh* mesh = dice[i]->sixDice ? (p.blurred ? &loadedBlur_ : &loaded_) : (p.blurred ? &plainBlur_ : &plain_);
    bodies.push_back({mesh, view});
  }
  engine::drawMeshes(context, shadows);
  engine::drawMeshes(context, bodies);
}

}  // namespace MiniGame

PAWPARADE_REGISTER_COMPONENT(MiniGame::DiceBowlDrawer, "MiniGame.DiceBowlDrawer");
