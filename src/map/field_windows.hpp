#pragma once
// The field's walkers and hazards hold still while a message or a menu dialog is open.

#include "dialog/dialog_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Map::detail {

inline bool windowOpen() {
  auto* d = Dialog::DialogManager::GetInstance();
  auto* m = Message::MessageWindowManager::GetInstance();
  return (d && d->isOpen) || (m && m->isOpen);
}

}  // namespace Map::detail
