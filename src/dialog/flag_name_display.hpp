#pragma once
// A list of flag names for a range of flag numbers (minNum + 1 … maxNum, never past the last
// flag), built when the object is enabled: a set flag shows its name; a clear one shows its name
// in grey once flag 108 is set, else "??????" in grey once flag 140 is set, else nothing; so the
// story can reveal what is still ahead, or only how much.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class FlagNameDisplayController : public engine::Component {
 public:
  static constexpr int kRevealNames = 108;
  static constexpr int kRevealCount = 140;
  engine::Ref<engine::Text> text;  // one entry, switched off
  int minNum = 0;
  int maxNum = 0;

  template <class V>
  void fields(V& v) {
    v("text", text);
    v("minNum", minNum);
    v("maxNum", maxNum);
  }

  void onEnable() override;

 private:
  std::vector<engine::Ref<engine::GameObject>> entries_;
};

}  // namespace Dialog
