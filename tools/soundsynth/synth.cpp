/*
 * Turns a recipe into mono samples. Each voice's notes are added one by one into the voice's own
 * track, and the tracks are summed into a mix. The mix is folded into a loop or given a tail, then
 * goes through the echo and the offset filter and is scaled to the recipe's peak. Oscillators and
 * filter start afresh with each note, while one noise generator runs through all the notes of a
 * voice.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace soundsynth {
namespace {

constexpr double kTau = 6.283185307179586;

// Band-limited step correction, so square and saw waves do not alias.
double polyBlep(double t, double dt) {
  // `t` and `dt` are fractions of a cycle: the phase and its step per sample. The correction
  // climbs from 0 to 1 before the wrap and from -1 to 0 after it, so a saw falling from 1 to -1
  // passes through 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// A reproducible noise source: the same recipe always gives the same file.
struct Noise {
  std::uint32_t state;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

struct Oscillator {
  double phase = 0;
  double held = 0;  // noise: the value held until the phase wraps

  double step(Wave wave, double duty, double hz, double rate, Noise& noise) {
    double dt = std::min(hz / rate, 0.5);
    double t = phase;
    double v = 0;
    switch (wave) {
      case Wave::Sine:
        v = std::sin(kTau * t);
        break;
      case Wave::Triangle:
        v = t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
        break;
      case Wave::Saw:
        v = 2 * t - 1 - polyBlep(t, dt);
        break;
      case Wave::Square: {
        v = t < duty ? 1 : -1;
        v += polyBlep(t, dt);
        double t2 = t - duty;
        if (t2 < 0) t2 += 1;
        v -= polyBlep(t2, dt);
        break;
      }
      case Wave::Noise:
        v = held;
        break;
    }
    phase += hz / rate;
    // A step can exceed a whole cycle, hence floor. Noise changes only here, so pitch sets its
    // grain: 441 Hz at rate 22050 gives a new value every 50 samples.
    if (phase >= 1) {
      phase -= std::floor(phase);
      if (wave == Wave::Noise) held = noise.next();
    }
    return v;
  }
};

// A state-variable low-pass filter (topology-preserving form): stable while the cut-off moves.
struct LowPass {
  double ic1 = 0, ic2 = 0;
  double step(double x, double cutoff, double resonance, double rate) {
    // The tangent grows without bound as the cut-off nears half the rate, so the cut-off stops at
    // 0.45 of it, 9922.5 Hz at rate 22050.
    double g = std::tan(M_PI * std::min(cutoff, rate * 0.45) / rate);
    double k = 1 / resonance;
    double a1 = 1 / (1 + g * (g + k));
    double a2 = g * a1;
    double a3 = g * a2;
    double v3 = x - ic2;
    double v1 = a1 * ic1 + a2 * v3;
    double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return v2;
  }
};

double envelope(const Voice& v, double t, double hold) {
  auto level = [&](double u) {
    if (u < v.attack) return u / v.attack;
    u -= v.attack;
    if (v.decay <= 0) return v.sustain;
    return v.sustain + (1 - v.sustain) * std::exp(-u / v.decay * 3);  // ~95 % of the way in `decay`
  };
  // The release fades from the level reached at `hold`, so a note let go during its attack does
  // not jump. Attack 0.005 and hold 0.002 give level 0.4, and halfway through the release 0.4 *
  // 0.25 = 0.1.
  if (t < hold) return level(t);
  if (v.release <= 0) return 0;
  double r = (t - hold) / v.release;
  return r >= 1 ? 0 : level(hold) * (1 - r) * (1 - r);
}

void renderNote(const Voice& v, const Note& n, double rate, Noise& noise, std::vector<double>& out) {
  // The release is added after the held part: length 0.5, gate 0.8 and release 0.05 hold for 0.4 s
  // and render 0.45 s.
  double hold = n.length * v.gate;
  double total = hold + v.release;
  auto first = static_cast<std::size_t>(std::llround(n.start * rate));
  auto count = static_cast<std::size_t>(std::ceil(total * rate));
  if (out.size() < first + count) out.resize(first + count, 0.0);

  std::size_t voices = n.pitches.size();
  bool together = voices > 1 && v.arpeggio <= 0;
  std::vector<Oscillator> osc(voices * 2);
  LowPass filter;
  double gain = v.volume * n.velocity / (together ? std::sqrt(static_cast<double>(voices)) : 1.0);
  double detune = std::pow(2.0, v.detuneCents / 1200.0);
  for (std::size_t i = 0; i < count; ++i) {
    double t = i / rate;
    double semis = 0;
    // Pitch changes add up in semitones, so a glide from 440 to 880 Hz is 6 semitones up, about
    // 622 Hz, at half the note's length.
    if (n.glideTo > 0) semis += 12 * std::log2(n.glideTo / n.pitches[0]) * std::min(t / n.length, 1.0);
    if (v.sweepTime > 0 && t < v.sweepTime) {
      double left = 1 - t / v.sweepTime;
      semis += v.sweepSemitones * left * left;
    }
    if (v.vibratoDepth != 0 && t > v.vibratoDelay) {
      double ramp = std::min((t - v.vibratoDelay) / 0.1, 1.0);
      semis += ramp * v.vibratoDepth * std::sin(kTau * v.vibratoRate * (t - v.vibratoDelay));
    }
    double bend = std::pow(2.0, semis / 12);
    double s = 0;
    auto play = [&](std::size_t k) {
      double hz = n.pitches[k] * bend;
      double x = osc[2 * k].step(v.wave, v.duty, hz, rate, noise);
      if (v.detuneCents != 0) x = 0.5 * (x + osc[2 * k + 1].step(v.wave, v.duty, hz * detune, rate, noise));
      return x;
    };
    if (together) {
      for (std::size_t k = 0; k < voices; ++k) s += play(k);
    } else {
      // With three pitches at 0.05 s each, 0.12 s picks index 2 and 0.16 s wraps to 3 % 3 = 0.
      std::size_t k = voices > 1 ? static_cast<std::size_t>(t / v.arpeggio) % voices : 0;
      s = play(k);
    }
    if (v.lowpassFrom > 0) {
      double u = std::min(t / n.length, 1.0);
      double cutoff = v.lowpassFrom * std::pow(v.lowpassTo / v.lowpassFrom, u);
      s = filter.step(s, cutoff, v.resonance, rate);
    }
    double amp = envelope(v, t, hold) * gain;
    if (v.tremoloDepth > 0) amp *= 1 - v.tremoloDepth * (0.5 + 0.5 * std::sin(kTau * v.tremoloRate * t));
    out[first + i] += s * amp;
  }
}

// Feedback echo. For music the loop is run through twice and the second pass kept, so the echo at
// the start already carries the end's tail.
void echo(const Recipe& r, std::vector<double>& mix, bool loop) {
  if (r.echoMix <= 0) return;
  auto delay = static_cast<std::size_t>(std::llround(r.echoDelay * r.rate));
  if (delay == 0) return;
  std::vector<double> line(delay, 0.0);
  std::size_t at = 0;
  std::vector<double> dry = mix;
  int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < dry.size(); ++i) {
      // The slot about to be overwritten was filled `delay` samples ago, so it must be read before
      // the new value goes in.
      double wet = line[at];
      line[at] = dry[i] + wet * r.echoFeedback;
      at = (at + 1) % delay;
      mix[i] = dry[i] + wet * r.echoMix;
    }
  }
}

// Removes the offset that pulse waves of uneven duty carry (a one-pole high-pass near 20 Hz).
void blockDc(std::vector<double>& mix, double rate, bool loop) {
  double r = std::exp(-kTau * 20 / rate);
  double lastIn = 0, lastOut = 0;
  std::vector<double> dry = mix;
  // A second pass begins with the state left by the loop's end, so the first samples follow on
  // from the last ones.
  for (int pass = 0; pass < (loop ? 2 : 1); ++pass) {
    for (std::size_t i = 0; i < dry.size(); ++i) {
      lastOut = dry[i] - lastIn + r * lastOut;
      lastIn = dry[i];
      mix[i] = lastOut;
    }
  }
}

}  // namespace

Rendered render(const Recipe& recipe) {
  double rate = recipe.rate;
  std::vector<double> mix;
  double loopEnd = 0;
  std::uint32_t seed = 0x9E3779B9u;
  for (const auto& v : recipe.voices) {
    Noise noise{seed};
    seed = seed * 1664525u + 1013904223u;
    // Shifts and xors leave zero at zero, which would turn the noise into a constant -1.
    if (noise.state == 0) noise.state = 1;
    std::vector<double> track;
    for (const auto& n : v.notes) renderNote(v, n, rate, noise, track);
    if (mix.size() < track.size()) mix.resize(track.size(), 0.0);
    for (std::size_t i = 0; i < track.size(); ++i) mix[i] += track[i];
    loopEnd = std::max(loopEnd, v.end);
  }

  if (recipe.music) {
    auto length = static_cast<std::size_t>(std::llround(loopEnd * rate));
    std::vector<double> loop(length, 0.0);
    // With a length of 1000, a release sample at 1030 is added to sample 30.
    for (std::size_t i = 0; i < mix.size(); ++i) loop[i % length] += mix[i];
    mix = std::move(loop);
    echo(recipe, mix, true);
    blockDc(mix, rate, true);
  } else {
    // Room for the echo to ring out and the offset filter to settle, then trim the silent tail.
    double tail = 0.1;
    if (recipe.echoMix > 0) {
      // Time for the repeats to fall to a thousandth: delay 0.1 and feedback 0.5 need about ten
      // repeats, so 1 s. The floor of 0.01 avoids the logarithm of zero.
      tail += std::min(recipe.echoDelay * std::log(0.001) / std::log(std::max(recipe.echoFeedback, 0.01)), 2.0);
    }
    mix.resize(mix.size() + static_cast<std::size_t>(tail * rate), 0.0);
    echo(recipe, mix, false);
    blockDc(mix, rate, false);
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    std::size_t end = mix.size();
    while (end > 0 && std::abs(mix[end - 1]) < peak * 1e-3) --end;
    mix.resize(end);
  }

  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // A silent mix has no peak to divide by and stays at zero.
  double scale = peak > 0 ? recipe.peak / peak : 0;
  Rendered out;
  out.rate = recipe.rate;
  out.samples.reserve(mix.size());
  for (double s : mix) out.samples.push_back(static_cast<float>(s * scale));
  return out;
}

}  // namespace soundsynth
