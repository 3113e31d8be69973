#pragma once
// The keys a window test holds in one frame, fed to the input as the game's default keyboard
// binds them: the arrows, Z (select), X (attack) and Q (the left trigger).

#include "engine/input/input.hpp"

namespace testing_support {

struct Keys {
  bool up = false, down = false, left = false, right = false, select = false, attack = false, lTrigger = false;
};

// One frame's input: every key of `k` held, every other one of them let go.
inline void holdKeys(engine::Input& input, const Keys& k) {
  input.beginFrame();
  input.setKey(engine::Key::UpArrow, k.up);
  input.setKey(engine::Key::DownArrow, k.down);
  input.setKey(engine::Key::LeftArrow, k.left);
  input.setKey(engine::Key::RightArrow, k.right);
  input.setKey(engine::Key::Z, k.select);
  input.setKey(engine::Key::X, k.attack);
  input.setKey(engine::Key::Q, k.lTrigger);
  input.endEvents();
}

}  // namespace testing_support
