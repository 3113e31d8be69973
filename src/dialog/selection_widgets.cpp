/*
 * Moves a highlight toward a chosen element and builds numbers out of digit objects. SetPosition
 * stores a target that update closes in on, while CreateNum rebuilds its children through add,
 * which has NumCtrl pick each digit's sprite.
 */
#include "dialog/selection_widgets.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui/methods.hpp"

namespace Dialog {

// The target's position is copied, so a target that moves later is not followed until the next
// call. The size changes at once; only the position glides.
void SelectionFlame::SetPosition(int SelectNum) {
  if (SelectNum < 0 || SelectNum >= static_cast<int>(choice.size()) || !choice[static_cast<std::size_t>(SelectNum)]) {
    engine::Log::error(name() + ": SelectionFlame has no choice " + std::to_string(SelectNum));
    return;
  }
  engine::RectTransform* target = choice[static_cast<std::size_t>(SelectNum)].get();
  targetPos = target->transform().position();
  if (!thisrect) thisrect = getComponent<engine::RectTransform>();
  if (thisrect) thisrect->setSize(target->size());
}

void SelectionFlame::start() { SetPosition(firstID); }

// At 60 frames a second each frame covers a sixth of what is left, so the glide slows toward the
// end.
void SelectionFlame::update() {
  engine::Vector3 p = transform().position();
  transform().setPosition(p + (targetPos - p) * (10 * world().time().deltaTime));
}

void NumCtrl::ChangeSprite(int no) {
  auto* image = getComponent<engine::Image>();
  if (!image) return;
  image->sprite = sp[static_cast<std::size_t>(no >= 0 && no < 10 ? no : 0)];
}

void NumberSet::add(const engine::Ref<engine::Template>& t, const char* field, int digit) {
  if (!t) {
    engine::Log::error(name() + ": NumberSet." + field + " (the template) is not set");
    return;
  }
  // Made inactive so that sprite and colour are set before it shows.
  engine::GameObject* made = world().instantiateInactive(*t, gameObject());
  if (digit >= 0)
    if (auto* ctrl = made->getComponent<NumCtrl>()) ctrl->ChangeSprite(digit);
  if (auto* image = made->getComponent<engine::Image>()) image->color = color;
  made->setActive(true);
}

void NumberSet::CreateNum(float point) {
  engine::GameObject* o = gameObject();
  // Counting upward reaches every child only because destroy leaves the list unchanged during the
  // loop.
  for (std::size_t i = 0; i < o->childCount(); ++i) world().destroy(o->child(i));
  // Whole numbers only; a number too large for the digits shown is drawn as its last digits would be.
  long long p = std::isfinite(point) ? static_cast<long long>(std::trunc(point)) : 0;
  if (p < 0) p = -p;
  int digits = 1;
  for (long long v = p; v >= 10; v /= 10) ++digits;
  // Pads with leading zeros: 42 with smallDigit 7 gives 0000042. With useSmall the last digit
  // follows the dot, so 123 with smallDigit 3 reads 12.3.
  int n = std::max(digits, smallDigit);
  for (int k = n - 1; k >= 0; --k) {
    long long place = 1;
    for (int i = 0; i < k; ++i) place *= 10;
    if (k == 0 && useSmall) {
      add(pref_num_small, "pref_num_small", static_cast<int>(p % 10));
    } else {
      add(pref_num_medium, "pref_num_medium", static_cast<int>((p / place) % 10));
    }
    if (k == 1 && useSmall) add(pref_num_dot, "pref_num_dot", -1);
  }
}

}  // namespace Dialog

PAWPARADE_REGISTER_COMPONENT(Dialog::SelectionFlame, "Dialog.SelectionFlame");
PAWPARADE_REGISTER_COMPONENT(Dialog::NumCtrl, "Dialog.NumCtrl");
PAWPARADE_REGISTER_COMPONENT(Dialog::NumberSet, "Dialog.NumberSet");
PAWPARADE_REGISTER_METHOD(Dialog::SelectionFlame, "SetPosition", &Dialog::SelectionFlame::SetPosition);
