#pragma once
// The name plate of an animal that has just joined the parade ("Clover joined the parade!"),
// shown for a given time and then gone. It leaves the dialog manager's open state alone: the
// black fader's join opens it while the scene runs.

#include "engine/core/component.hpp"
#include "engine/render/ui/text.hpp"

namespace Dialog {

class JoinedNameDialog : public engine::Component {
 public:
  float lifeTime = 1;  // seconds left
  engine::Ref<engine::Text> JoinedText;

  template <class V>
  void fields(V& v) {
    v("lifeTime", lifeTime);
    v("JoinedText", JoinedText);
  }

  // Before enabling: the name of animal joinedNameId, shown for destroyTimer seconds.
  void SetName(int joinedNameId, float destroyTimer);

  void update() override;
};

}  // namespace Dialog
