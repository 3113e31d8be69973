#include "engine/physics/collider3d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet/world3d.hpp"

namespace engine {

Collider3D::~Collider3D() {
  if (world3d_) world3d_->removeCollider(*this);
}

void Collider3D::onEnable() {
  if (world().tearingDown()) return;
  PhysicsWorld3D::of(world()).impl().addCollider(*this);
}

void Collider3D::onDisable() {
  if (world3d_) world3d_->removeCollider(*this);
}

Rigidbody3D* Collider3D::attachedRigidbody() const {
  return state_ && state_->host ? state_->host->owner : nullptr;
}

void BoxCollider3D::pieces(std::vector<BoxPiece3D>& out) const { out.push_back({{}, size, {}}); }

void BowlCollider3D::pieces(std::vector<BoxPiece3D>& out) const {
  // Out-of-range settings are brought into range rather than refused: a bowl of fewer than three
  // walls or of walls leaning flat would hold nothing.
  int n = std::clamp(segments, 3, 64);
  float lean = std::clamp(std::isfinite(flare) ? flare : 0.0f, 0.0f, 60.0f);
  float r = radius, h = height, t = thickness;
  // The floor: its top face at z = 0, wide enough to reach under the walls.
  out.push_back({{0, 0, t * 0.5f}, {2 * (r + t), 2 * (r + t), t}, {}});
  float step = 360.0f / float(n);
  // Each wall as wide as its side of the polygon, plus its thickness so that corners close.
  float width = 2 * r * std::tan(kDegToRad * step * 0.5f) + t;
  for (int i = 0; i < n; ++i) {
    float a = step * float(i);
    Quaternion turn = Quaternion::angleAxis(a, {0, 0, 1});
    // Lean outwards: about the wall's own length axis (its local y), away from the middle.
    Quaternion tilt = Quaternion::angleAxis(-lean, {0, 1, 0});
    Quaternion rot = turn * tilt;
    // The wall's inner face stands on the floor's rim and rises towards -z.
    Vector3 local{t * 0.5f, 0, -h * 0.5f};
    Vector3 leaned = tilt * local;
    Vector3 centre = turn * (Vector3{r, 0, 0} + leaned);
    out.push_back({centre, {t, width, h}, rot});
  }
}

}  // namespace engine
