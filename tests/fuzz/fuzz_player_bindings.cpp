// The player's own bindings (bindings.json in the data folder), which a player may edit by hand or
// hand us with a bug report. The file is read by PlayerBindings::load over the game's table: it
// either loads whole, or the defaults stay with a warning naming the file and the file is kept;
// never a table half laid over. What loads is written back and read again the same.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_bindings.hpp"
#include "engine/input/player_bindings.hpp"
#include "fuzz_support.hpp"

namespace {

const engine::InputBindings& base() {
  static const engine::InputBindings& table = *new engine::InputBindings(engine::InputBindings::defaults());
  return table;
}

std::string readBack(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  (void)base();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::BindDevice;
  const std::string_view bytes = fuzz::text(data, size);
  const std::filesystem::path folder = fuzz::scratch() / "data";
  fuzz::writeFile(folder / engine::PlayerBindings::kFileName, bytes);

  std::vector<std::array<std::optional<engine::Control>, 2>> read;
  std::map<std::string, engine::ControlPlacement> placed;
  std::string why;
  const bool parsed = engine::PlayerBindings::parse(bytes, read, placed, why);
  if (!parsed && why.empty()) std::abort();

  engine::LogCapture log;
  engine::Input input;
  engine::PlayerBindings player(input, folder);
  player.load(base());
  const std::size_t rows = engine::rebindSlots().size();

  if (!parsed) {
    // The defaults, whole, with a warning that names the file; the file left as it was.
    if (player.fileInUse()) std::abort();
    if (!(input.bindings() == base())) std::abort();
    if (!player.placements().empty()) std::abort();
    for (std::size_t s = 0; s < rows; ++s)
      for (BindDevice d : {BindDevice::Keyboard, BindDevice::Pad})
        if (player.control(s, d) != player.defaultControl(s, d)) std::abort();
    const std::string says = player.file().string() + ": " + why;
    if (std::none_of(log.entries().begin(), log.entries().end(), [&](const engine::LogEntry& e) {
          return e.level == engine::LogLevel::Warning && e.text.starts_with(says);
        }))
      std::abort();
    if (readBack(player.file()) != bytes) std::abort();
    return 0;
  }

  // Loaded whole: every row the file names, the rest as the game has them, no warning.
  if (!player.fileInUse() || log.logged(engine::LogLevel::Warning) || log.logged(engine::LogLevel::Error))
    std::abort();
  if (read.size() != rows || player.placements() != placed) std::abort();
  for (std::size_t s = 0; s < rows; ++s)
    for (BindDevice d : {BindDevice::Keyboard, BindDevice::Pad}) {
      const auto& fromFile = read[s][static_cast<int>(d)];
      const auto def = player.defaultControl(s, d);
      if (player.control(s, d) != (fromFile && def ? fromFile : def)) std::abort();
    }
  for (const auto& [name, p] : placed)
    if (!(p.scale >= engine::PlayerBindings::kMinScale && p.scale <= engine::PlayerBindings::kMaxScale)) std::abort();

  // Written by the game (a placement kept again) and loaded anew: the same controls and places.
  if (!placed.empty()) {
    const auto& [name, p] = *placed.begin();
    if (!player.place(name, p)) std::abort();
  } else if (!player.place("Fuzz", {})) {
    std::abort();
  }
  engine::Input again;
  engine::PlayerBindings reread(again, folder);
  reread.load(base());
  if (!reread.fileInUse() || reread.placements() != player.placements()) std::abort();
  for (std::size_t s = 0; s < rows; ++s)
    for (BindDevice d : {BindDevice::Keyboard, BindDevice::Pad})
      if (reread.control(s, d) != player.control(s, d)) std::abort();
  if (!(again.bindings() == input.bindings())) std::abort();
  return 0;
}
