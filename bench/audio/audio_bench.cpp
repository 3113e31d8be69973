// Music voices: starting one (streamed, as the game does now, against converting the whole clip,
// as it did before) and mixing one block of a streamed clip, on the game's title music (Ogg
// Vorbis, mono, 32 kHz) into a 44.1 kHz stereo device. SdlMixer runs on SDL's dummy driver.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/clip_stream.hpp"
#include "engine/audio/sdl/sdl_mixer.hpp"
#include "engine/core/log.hpp"

namespace {

const std::string& titleBytes() {
  static const std::string bytes = [] {
    std::ifstream in(std::filesystem::path(PAWPARADE_ASSET_DIR) / "Sounds" / "Music" / "Title.ogg", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return bytes;
}

std::unique_ptr<engine::AudioClip> title() {
  std::string why;
  auto clip = engine::AudioClip::fromOgg(titleBytes(), why);
  if (!clip) std::abort();
  return clip;
}

engine::SdlMixer& mixer() {
  static engine::SdlMixer* m = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Log::setConsoleEnabled(false);
    return new engine::SdlMixer;  // kept for the whole run
  }();
  return *m;
}

// play() of the title music and its stop: what AudioManager's BgmPlay costs the frame now.
void BM_StartMusicVoice(benchmark::State& state) {
  auto& m = mixer();
  if (!m.deviceOpen()) {
    state.SkipWithError("no SDL audio device");
    return;
  }
  auto clip = title();
  for (auto _ : state) {
    auto voice = m.play(*clip, {1, 0, 1, true}, static_cast<double>(state.range(0)));
    benchmark::DoNotOptimize(voice);
    m.stop(voice);
  }
  state.SetLabel(state.range(0) ? "from 10 s in" : "from the start");
}
BENCHMARK(BM_StartMusicVoice)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// The same start as before streaming: the whole clip decoded and converted to the device's format.
void BM_StartMusicVoiceWholeClip(benchmark::State& state) {
  const engine::SdlMixer::Format device{44100, AUDIO_S16SYS, 2};
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto clip = title();  // a fresh clip: its decode is not cached
    auto converted = engine::SdlMixer::convert(*clip, 0, 1.0f, device);
    bytes = converted.capacity();
    benchmark::DoNotOptimize(converted.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StartMusicVoiceWholeClip)->Unit(benchmark::kMillisecond);

// One block of 1024 device frames of a streamed clip: what the audio thread does per callback and
// voice (decode, resample 32 → 44.1 kHz, mono to stereo). Pitch in hundredths.
void BM_MixStreamBlock(benchmark::State& state) {
  auto clip = title();
  auto stream = engine::ClipStream::open(*clip, {44100, 2}, 0, static_cast<float>(state.range(0)) / 100, true);
  std::vector<std::int16_t> block(2 * 1024);
  for (auto _ : state) {
    stream->render(block.data(), 1024);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixStreamBlock)->Arg(100)->Arg(150)->Unit(benchmark::kMicrosecond);

// The same through the SDL_mixer channel effect that calls it.
void BM_MixStreamBlockThroughTheEffect(benchmark::State& state) {
  auto clip = title();
  auto stream = engine::ClipStream::open(*clip, {44100, 2}, 0, 1, true);
  std::vector<std::int16_t> block(2 * 1024);
  for (auto _ : state) {
    engine::SdlMixer::streamEffect(0, block.data(), static_cast<int>(block.size() * 2), stream.get());
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_MixStreamBlockThroughTheEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
