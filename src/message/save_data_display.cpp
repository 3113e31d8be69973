/*
 * Fills the six labels of the save-data screen from GameManager and the local clock. Values read
 * once are written in start, while play time and the clock are rewritten by update each frame
 * until message mode ends and the screen destroys itself.
 */
#include "message/save_data_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/audio_manager.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/world.hpp"
#include "game/game_manager.hpp"
#include "masterdata/master_data_manager.hpp"
#include "message/message_window_manager.hpp"

namespace Message {
namespace {

void show(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

// Takes the first five of the six stored numbers; the last one is not shown.
std::string formatDate(const std::array<int, 6>& d) {
  return SaveDataDisplayController::FormatDate(d[0], d[1], d[2], d[3], d[4]);
}

}  // namespace

std::string SaveDataDisplayController::FormatDate(int year, int month, int day, int hour, int minute) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
  return buf;
}

// Negative times count as 0. For 3725.5 there are 372550 hundredths: 62 whole minutes of 6000
// leave 550, which reads as 05 and 50. The product is taken in double because in float it could
// round up to the next hundredth.
std::string SaveDataDisplayController::FormatPlayTime(float seconds) {
  // Counted in whole hundredths and cut, never rounded, so 59.999 reads 0:59.99 and the seconds
  // never show 60.00 beside the old minute.
  const long long hundredths = static_cast<long long>(std::floor(std::max(0.0, static_cast<double>(seconds)) * 100.0));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", hundredths / 6000, hundredths % 6000 / 100, hundredths % 100);
  return buf;
}

// These values are not read again, so a change made while the screen is up does not reach its
// labels. Without a GameManager the labels keep the text they came with.
void SaveDataDisplayController::start() {
  auto* game = Game::GameManager::GetInstance();
  if (!game) return;
  show(valueText1, std::to_string(game->animalCount()) + "/100");
  show(valueText3, formatDate(game->firstStartupDate));
  show(valueText4, formatDate(game->lastDate));
  show(valueText6, std::to_string(game->saveNumber) + " " + MasterData::GetText("dialog28"));
}

void SaveDataDisplayController::update() {
  auto* message = MessageWindowManager::GetInstance();
  if (!message || !message->isOpen) {
    if (auto* audio = Audio::AudioManager::GetInstance()) audio->BgmStop(1);
    world().destroy(gameObject());
    return;
  }
  if (auto* game = Game::GameManager::GetInstance()) show(valueText2, FormatPlayTime(game->playTime));
  const engine::DateTime now = world().localTime();
  show(valueText5, FormatDate(now.year, now.month, now.day, now.hour, now.minute));
}

}  // namespace Message

PAWPARADE_REGISTER_COMPONENT(Message::SaveDataDisplayController, "Message.SaveDataDisplayController");
