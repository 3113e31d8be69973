/*
 * Encodes mono float samples into the complete bytes of an audio file, returned in a string. The
 * WAV path writes a fixed-size header and then rounded 16-bit samples. The Ogg path feeds chunks
 * to the Vorbis encoder, puts its packets into an Ogg stream and collects the pages that come out.
 */
#include "writers.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace soundsynth {
namespace {

std::int16_t toPcm(float s) {
  // Clamping first keeps louder samples from wrapping round in the cast; -1 becomes -32767.
  double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
  return static_cast<std::int16_t>(std::lround(v));
}

void put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);  // little-endian
}

}  // namespace

std::string encodeWav(const std::vector<float>& samples, int rate) {
  std::string out;
  auto data = static_cast<std::uint32_t>(samples.size() * 2);
  out += "RIFF";
  // Counts the bytes after this field: 36 of remaining header plus the data. 100 samples give 200
  // data bytes and 236 here.
  put(out, 36 + data, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, static_cast<std::uint32_t>(rate), 4);
  put(out, static_cast<std::uint32_t>(rate * 2), 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out += "data";
  put(out, data, 4);
  for (float s : samples) put(out, static_cast<std::uint16_t>(toPcm(s)), 2);
  return out;
}

std::string encodeOgg(const std::vector<float>& samples, int rate, float quality, int serial, const std::string& title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("the Vorbis encoder refuses rate " + std::to_string(rate) + " at quality " + std::to_string(quality));
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  std::string out;
  ogg_page og;
  // Without `flush`, pages come out only once the library has gathered enough for one; with it, a
  // partly filled page is written too.
  auto drain = [&](bool flush) {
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
  drain(true);  // audio starts on a fresh page

  constexpr std::size_t kChunk = 4096;
  std::size_t at = 0;
  for (;;) {
    // 5000 samples go in as 4096, 904 and then 0; the zero marks the end, for empty input as well.
    std::size_t n = std::min(kChunk, samples.size() - at);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + n), buffer[0]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    }
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is asked for here because the bitrate calls below hand them out.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        drain(false);
      }
    }
    if (n == 0) break;
  }
  drain(true);

  // The info is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace soundsynth
