#pragma once
// Recorded plays (docs/replays.md): the window writes down every input event of a play, stamped
// with the frame it reached the game in, after a header that says where the play started (the
// scene, the seed, the clock and what the data folder held). The events are an input script, so
// the file is one the runner reads with --input as well as with --replay.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/store/preference_store.hpp"

namespace app {

struct Recording {
  static constexpr int kVersion = 1;
  static constexpr std::uint64_t kMaxFrames = 60ull * 60 * 60 * 10;
  std::string scene;
  std::uint64_t seed = 0;
  engine::DateTime clock;  // the local time the game sees for the whole play
  std::uint64_t frames = 0;  // frames the play ran
  // The preference store at the start, by key: ints as JSON integers, floats as JSON reals.
  nlohmann::json store = nlohmann::json::object();
  // Other files of the data folder at the start, by name (the player's own bindings).
  std::vector<std::pair<std::string, std::string>> files;
};

// The data-folder files a recording carries when they are there.
[[nodiscard]] const std::vector<std::string>& recordedFiles();

// Reads the header of a recording ("#! " lines; the events are read by InputScript::parse from
// the same text). On a fault: nothing, and `error` says where ("<source>:<line>: why").
[[nodiscard]] std::optional<Recording> readRecording(std::string_view text, std::string& error,
                                                     std::string_view source);
// The header lines of a recording.
[[nodiscard]] std::string recordingHeader(const Recording& recording);

// What the store holds now, typed as Recording::store keeps it.
[[nodiscard]] nlohmann::json storeSnapshot(const engine::PreferenceStore& store);
// Makes the store hold exactly the recorded values (and flushes them), and writes the recorded
// files into `folder` (removing the ones the recording says were absent). False and `why` when
// something could not be written.
bool restoreDataFolder(const Recording& recording, engine::PreferenceStore& store,
                       const std::filesystem::path& folder, std::string& why);
// Reads the recorded files of `folder` into the recording.
void snapshotFiles(Recording& recording, const std::filesystem::path& folder);

// A file name in `folder` for a recording started at `when` that no file has yet.
[[nodiscard]] std::filesystem::path newRecordingFile(const std::filesystem::path& folder,
                                                     const engine::DateTime& when);

// Writes every event Input is fed, as script lines stamped with the world's frame. Positions go
// through `toScript`, from the window's pixels to the runner's 667×375 screen (y up), so a
// replay clicks where the player clicked whatever the window's size. Every pad is written as
// the script's pad 0.
class InputRecorder {
 public:
  using ToScript = std::function<engine::Vector2(engine::Vector2)>;
  InputRecorder(engine::Input& input, const engine::World& world, ToScript toScript);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Keys the recorder leaves out (the one that starts and stops it).
  void ignoreKey(engine::Key key) { ignored_.push_back(key); }
  // What is held now, as events of the first frame (call before the first frame runs).
  void writeHeld();
  [[nodiscard]] const std::string& events() const { return lines_; }
  [[nodiscard]] std::size_t eventCount() const { return count_; }

 private:
  void hear(const engine::InputFeed& feed, std::uint64_t frame);
  std::string xy(engine::Vector2 screen) const;

  engine::Input& input_;
  const engine::World& world_;
  ToScript toScript_;
  std::vector<engine::Key> ignored_;
  std::string lines_;
  std::size_t count_ = 0;
  engine::Vector2 mouse_;  // the last pointer position heard, in the script's screen
  bool rumble_ = false;
};

}  // namespace app
