/*
 * Runs one state of an animation table and writes its pose into scene objects. play() picks the
 * state and applies it at once; update() then advances the clock and calls apply(), which sets the
 * frame's sprite and the sampled tracks. The clock itself is never wrapped, so normalizedTime()
 * and finished() read it raw while the pose goes through localTime(). Objects and components are
 * reached through a per-slot cache that objectAt() and componentAt() share, and objectAt() must
 * come first for a slot.
 */
#include "engine/render/animation/animator.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/ui/graphic.hpp"
#include "engine/render/ui/image.hpp"

namespace engine {

void Animator::awake() {
  AnimationTable* t = controller.get();
  if (!t) return;
  const std::string& name = defaultState.empty() ? t->defaultState : defaultState;
  if (!t->find(name)) {
    Log::error(gameObject()->path() + ": animation table \"" + t->path() +
               "\" has no default state \"" + name + "\"");
    return;
  }
  play(name, 0);
}

bool Animator::hasState(std::string_view state) const {
  AnimationTable* t = controller.get();
  return t && t->find(state);
}

void Animator::play(std::string_view name, float normalizedTime) {
  AnimationTable* t = controller.get();
  if (!t) {
    // The flag is not cleared again, so an animator without a table logs this once however often
    // play() is called.
    if (!reportedNoTable_)
      Log::error(gameObject()->path() + ": the animator has no animation table; cannot play \"" +
                 std::string(name) + "\"");
    reportedNoTable_ = true;
    return;
  }
  const AnimationState* s = t->find(name);
  if (!s) {
    Log::error(gameObject()->path() + ": animation table \"" + t->path() + "\" has no state \"" +
               std::string(name) + "\"");
    return;
  }
  table_ = t;
  state_ = s;
  // Restarting the same state must look up afresh too: an empty vector never matches tracks.size()
  // + 1, so objectAt() rebuilds it.
  found_.clear();
  stateName_ = s->name;
  // Normalised 0.5 of a 2-second state starts the clock at 1 second.
  time_ = normalizedTime * s->length;
  // The pose shows this frame; time runs from the next one.
  playedInFrame_ = world().time().frameCount;
  apply();
}

float Animator::normalizedTime() const {
  return state_ && state_->length > 0 ? time_ / state_->length : 0;
}

// Works because time_ runs on past the end. A one-shot state of length 0 counts as finished as
// soon as it is played from 0.
bool Animator::finished() const {
  return state_ && !state_->loop && time_ >= state_->length;
}

int Animator::frameIndex() const {
  return state_ ? state_->frameAt(state_->localTime(time_)) : -1;
}

void Animator::update() {
  if (!state_ || controller.get() != table_) {
    // The table went away or was replaced: forget the old state's pointers.
    if (state_ && controller.get() != table_) state_ = nullptr;
    return;
  }
  if (playedInFrame_ == world().time().frameCount) return;
  time_ += world().time().deltaTime * speed;
  // A negative speed stops a one-shot state at its start; a looping one may go below 0 and leaves
  // that to localTime().
  if (!state_->loop) time_ = std::max(time_, 0.0f);
  apply();
}

// The same answers as looking up each frame: what was found stays good while nothing was added,
// renamed or moved (the structure version) and it is not being destroyed; nothing found stays
// nothing for as long.
GameObject* Animator::objectAt(std::size_t slot, const std::string& path) {
  if (foundFor_ != state_ || foundAt_ != GameObject::structureVersion() || found_.size() != state_->tracks.size() + 1) {
    found_.assign(state_->tracks.size() + 1, Found{});
    foundFor_ = state_;
    foundAt_ = GameObject::structureVersion();
  }
  Found& f = found_[slot];
  if (f.looked) {
    // A null id records that the lookup found nothing. An object that has since gone, or is being
    // destroyed, falls through to a new lookup instead.
    if (f.object.id().isNull()) return nullptr;
    if (GameObject* o = f.object.get(); o && !o->destroyRequested()) return o;
  }
  // Resets the whole slot, so components cached from the previous object go with it.
  f = Found{};
  f.looked = true;
  GameObject* o = path.empty() ? gameObject() : gameObject()->find(path);
  f.object = o;
  return o;
}

template <class T>
T* Animator::componentAt(std::size_t slot, GameObject& o, bool Found::*looked, Ref<T> Found::*ref) {
  Found& f = found_[slot];  // objectAt came first, for the same slot
  if (f.*looked) {
    if ((f.*ref).id().isNull()) return nullptr;
    if (T* c = (f.*ref).get(); c && !c->destroyRequested()) return c;
  }
  T* c = o.getComponent<T>();
  f.*looked = true;
  f.*ref = c;
  return c;
}

void Animator::setColour(std::size_t slot, GameObject& o, TrackProperty p, const float v[4]) {
  auto change = [&](Color& c) {
    if (p == TrackProperty::Alpha)
      c.a = v[0];
    else
      c = {v[0], v[1], v[2], v[3]};
  };
  // Both are changed when the object carries both, unlike the sprite in apply(), which goes to one
  // of them.
  if (auto* r = componentAt(slot, o, &Found::rendererLooked, &Found::renderer)) change(r->color);
  if (auto* g = componentAt(slot, o, &Found::graphicLooked, &Found::graphic)) change(g->color);
}

void Animator::apply() {
  if (!state_) return;
  float t = state_->localTime(time_);
  int frame = state_->frameAt(t);
  // The index is -1 for a state without frames, whose tracks still run below.
  if (frame >= 0) {
    GameObject* target = objectAt(0, state_->target);
    Sprite* sprite = state_->frames[static_cast<std::size_t>(frame)].sprite.get();
    if (target) {
      if (auto* r = componentAt(0, *target, &Found::rendererLooked, &Found::renderer))
        r->sprite = sprite;
      else if (auto* img = componentAt(0, *target, &Found::imageLooked, &Found::image))
        img->sprite = sprite;
    }
  }
  for (std::size_t i = 0; i < state_->tracks.size(); ++i) {
    const PropertyTrack& track = state_->tracks[i];
    GameObject* o = objectAt(i + 1, track.path);
    if (!o) continue;
    float v[4] = {0, 0, 0, 1};
    track.sample(t, v);
    Transform& tr = o->transform();
    // Read anew for each track, so a PositionX and a PositionY track on one object combine: the
    // second keeps what the first wrote.
    Vector3 p = tr.localPosition(), s = tr.localScale();
    switch (track.property) {
      case TrackProperty::Alpha:
      case TrackProperty::Color:
        setColour(i + 1, *o, track.property, v);
        break;
      case TrackProperty::Position:
        tr.setLocalPosition({v[0], v[1], p.z});
        break;
      case TrackProperty::PositionX:
        tr.setLocalPosition({v[0], p.y, p.z});
        break;
      case TrackProperty::PositionY:
        tr.setLocalPosition({p.x, v[0], p.z});
        break;
      case TrackProperty::Scale:
        tr.setLocalScale({v[0], v[1], s.z});
        break;
      case TrackProperty::ScaleX:
        tr.setLocalScale({v[0], s.y, s.z});
        break;
      case TrackProperty::ScaleY:
        tr.setLocalScale({s.x, v[0], s.z});
        break;
      case TrackProperty::Rotation:
        tr.setLocalEulerAngles({0, 0, v[0]});
        break;
      case TrackProperty::Active:
        // A blend between 0 and 1 switches halfway: 0.4 is off, 0.5 is on.
        o->setActive(v[0] >= 0.5f);
        break;
    }
  }
}

PAWPARADE_REGISTER_COMPONENT(engine::Animator, "Engine.Animator");

}  // namespace engine
