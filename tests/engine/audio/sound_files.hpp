/*
 * Generates test audio in memory, so the tests need no sound files of their own. sine() makes
 * interleaved 16-bit samples, and wav() or ogg() wraps such samples into the bytes of a complete
 * file, returned as a string. The caller must pass the same rate and channel count to both steps,
 * because the sample array carries neither. The WAV keeps the samples exactly, while the Vorbis
 * encoding is lossy.
 */
#pragma once
// Small sound files made in code for the audio tests: a WAV of 16-bit samples and an OGG Vorbis
// encoded with libvorbisenc.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sound_files {

// Every channel gets the same wave, starting at phase 0 with amplitude 12000, well inside the
// 16-bit range. The frame count is rounded, so 1.5 s at 22050 Hz gives exactly 33075 frames.
inline std::vector<std::int16_t> sine(double seconds, int rate, double hz, int channels = 1) {
  auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}

inline std::string wav(const std::vector<std::int16_t>& samples, int rate, int channels) {
  std::string out;
  // Copies the bytes in the machine's own order; WAV numbers are little-endian, so this expects a
  // little-endian host.
  auto put32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes, hence 36 plus the
  // data. 800 mono samples give 1600 data bytes and a size of 1636.
  put32(36 + data);
  out += "WAVEfmt ";
  put32(16);
  // Format 1 is plain PCM.
  put16(1);
  put16(static_cast<std::uint16_t>(channels));
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate * channels * 2));
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  out += "data";
  put32(data);
  out.append(reinterpret_cast<const char*>(samples.data()), data);
  return out;
}

inline std::string ogg(const std::vector<std::int16_t>& samples, int rate, int channels) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed stream serial number, so it does not vary between runs.
  ogg_stream_init(&os, 7);
  std::string out;
  ogg_page og;
  ogg_packet op;
  // Without flush, only pages that are full enough come out; with it, whatever is waiting is
  // written.
  auto writePages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), static_cast<std::size_t>(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), static_cast<std::size_t>(og.body_len));
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Vorbis needs its audio to begin on a new page, so the headers are flushed out first.
  writePages(true);

  auto drain = [&] {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        writePages(false);
      }
    }
  };
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  for (std::size_t at = 0; at < frames; at += 1024) {
    std::size_t n = std::min<std::size_t>(1024, frames - at);
    // The encoder wants one float array per channel, so the interleaved samples are split up and
    // scaled to the range -1 to 1.
    float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    drain();
  }
  // Without this the encoder would keep its last samples back and never mark the final packet.
  vorbis_analysis_wrote(&vd, 0);  // end of stream
  drain();
  writePages(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace sound_files
