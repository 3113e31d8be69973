#pragma once
// The save-data screen shown while the game saves: animals gathered, play time, first start,
// last save, the clock and the number of saves. Opened by MessageWindowManager.OpenDataWindow; it
// lives while message mode is on and goes, fading the music out, once it ends.

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/time.hpp"
#include "engine/render/ui/text.hpp"

namespace Message {

class SaveDataDisplayController : public engine::Component {
 public:
  // Animals, play time, first start, last save, now, saves.
  engine::Ref<engine::Text> valueText1, valueText2, valueText3, valueText4, valueText5, valueText6;

  template <class V>
  void fields(V& v) {
    v("valueText1", valueText1);
    v("valueText2", valueText2);
    v("valueText3", valueText3);
    v("valueText4", valueText4);
    v("valueText5", valueText5);
    v("valueText6", valueText6);
  }

  // "YYYY/MM/DD hh:mm" from year, month, day, hour and minute.
  static std::string FormatDate(int year, int month, int day, int hour, int minute);
  // Whole minutes, a colon and the seconds within the minute as "00.00", e.g. 3725.5 -> "62:05.50".
  static std::string FormatPlayTime(float seconds);

  void start() override;
  void update() override;
};

}  // namespace Message
