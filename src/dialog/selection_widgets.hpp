#pragma once
// Two small display widgets many screens use: a highlight frame that glides to the chosen element
// and takes its size, and a number drawn as a row of digit sprites (with an optional small last
// digit after a dot, for tenths).

#include <array>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui/image.hpp"
#include "engine/render/ui/rect_transform.hpp"

namespace Dialog {

class SelectionFlame : public engine::Component {
 public:
  std::vector<engine::Ref<engine::RectTransform>> choice = std::vector<engine::Ref<engine::RectTransform>>(2);
  int firstID = 0;
  engine::Ref<engine::RectTransform> thisrect;
  engine::Vector3 targetPos;

  template <class V>
  void fields(V& v) {
    v("choice", choice);
    v("firstID", firstID);
    v("thisrect", thisrect);
    v("targetPos", targetPos);
  }

  void SetPosition(int SelectNum);
  void start() override;
  void update() override;
};

class NumCtrl : public engine::Component {
 public:
  std::array<engine::Ref<engine::Sprite>, 10> sp{};

  template <class V>
  void fields(V& v) {
    v("sp", sp);
  }
  void ChangeSprite(int no);
};

class NumberSet : public engine::Component {
 public:
  engine::Ref<engine::Template> pref_num_medium;
  engine::Ref<engine::Template> pref_num_small;
  engine::Ref<engine::Template> pref_num_dot;
  engine::Color color;
  bool useSmall = false;
  int smallDigit = 7;

  template <class V>
  void fields(V& v) {
    v("pref_num_medium", pref_num_medium);
    v("pref_num_small", pref_num_small);
    v("pref_num_dot", pref_num_dot);
    v("color", color);
    v("useSmall", useSmall);
    v("smallDigit", smallDigit);
  }
  void CreateNum(float point);

 private:
  void add(const engine::Ref<engine::Template>& t, const char* field, int digit);
};

}  // namespace Dialog
