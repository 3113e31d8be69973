#pragma once
// The managers the input code asks, null-safe: while the world is taken down they are gone.

#include "dialog/dialog_manager.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "message/message_window_manager.hpp"

namespace InputMng::detail {

inline bool dialogOpen() {
  auto* d = Dialog::DialogManager::GetInstance();
  return d && d->isOpen;
}

inline bool messageOpen() {
  auto* m = Message::MessageWindowManager::GetInstance();
  return m && m->isOpen;
}

inline bool buttonsOff() {
  auto* m = Message::MessageWindowManager::GetInstance();
  return m && m->isButtonOff;
}

inline const engine::Input* input(const engine::World& world) { return world.service<engine::Input>(); }

}  // namespace InputMng::detail
