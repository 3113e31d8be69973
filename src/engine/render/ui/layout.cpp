/*
 * Places a group's active children in one row or column. Each child's rectangle is measured first,
 * then a cursor walks along the main axis and one local position is written per child. Sizes,
 * scales and z stay as they are. The work is done in the group's own space, with its pivot at the
 * origin, so results serve directly as local positions.
 */
#include "engine/render/ui/layout.hpp"

#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace engine {

void LayoutGroup::layout() {
  auto* own = getComponent<RectTransform>();
  if (!own) return;
  Rect r = own->rect();
  Rect inner{r.x + padding.left, r.y + padding.bottom, r.width - padding.left - padding.right,
             r.height - padding.top - padding.bottom};

  struct Item {
    RectTransform* rt;
    Rect rect;  // scaled by the child's own scale
  };
  std::vector<Item> items;
  for (const auto& child : gameObject()->children()) {
    if (!child->activeSelf() || child->destroyRequested()) continue;
    auto* rt = child->getComponent<RectTransform>();
    if (!rt) continue;
    Rect cr = rt->rect();
    Vector3 s = child->transform().localScale();
    items.push_back({rt, {cr.x * s.x, cr.y * s.y, cr.width * s.x, cr.height * s.y}});
  }
  // Must come before the total: size() - 1 is unsigned and would wrap round for an empty list.
  if (items.empty()) return;
  if (reverseArrangement) std::reverse(items.begin(), items.end());

  const bool h = horizontal();
  float total = spacing * static_cast<float>(items.size() - 1);
  for (const Item& it : items) total += h ? it.rect.width : it.rect.height;

  // The anchor's value is read as row * 3 + column, so 5 gives column 2 and row 1, the middle
  // right.
  int a = static_cast<int>(childAlignment);
  int column = a % 3;  // 0 left, 1 centre, 2 right
  int row = a / 3;     // 0 upper, 1 middle, 2 lower
  float cursor;
  // With inner.x -50, inner.width 100 and total 70, a centred row starts at -35. A column's cursor
  // is a top edge and moves down.
  if (h)
    cursor = column == 0   ? inner.x
             : column == 1 ? inner.x + (inner.width - total) * 0.5f
                           : inner.xMax() - total;
  else
    cursor = row == 0   ? inner.yMax()
             : row == 1 ? inner.yMax() - (inner.height - total) * 0.5f
                        : inner.y + total;

  for (const Item& it : items) {
    Vector3 p = it.rt->transform().localPosition();
    if (h) {
      // rect.x is the left edge measured from the child's pivot, so subtracting it puts that edge
      // on the cursor, whatever the pivot.
      p.x = cursor - it.rect.x;
      cursor += it.rect.width + spacing;
      p.y = row == 0   ? inner.yMax() - it.rect.yMax()
            : row == 1 ? inner.center().y - it.rect.center().y
                       : inner.y - it.rect.y;
    } else {
      p.y = cursor - it.rect.yMax();
      cursor -= it.rect.height + spacing;
      p.x = column == 0   ? inner.x - it.rect.x
            : column == 1 ? inner.center().x - it.rect.center().x
                          : inner.xMax() - it.rect.xMax();
    }
    it.rt->transform().setLocalPosition(p);
  }
}

PAWPARADE_REGISTER_COMPONENT(engine::HorizontalLayoutGroup, "Engine.HorizontalLayoutGroup");
PAWPARADE_REGISTER_COMPONENT(engine::VerticalLayoutGroup, "Engine.VerticalLayoutGroup");

}  // namespace engine
