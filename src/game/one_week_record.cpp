/*
 * Turns the ten scores into one line of text and back. Reading is strict: the first fault ends it
 * with a reason, so the caller gets a whole table or none.
 */
#include "game/one_week_record.hpp"

#include <charconv>

namespace Game {

std::string EncodeScores(const std::array<int, 10>& scores) {
  std::string out;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(scores[i]);
  }
  return out;
}

std::optional<std::array<int, 10>> DecodeScores(const std::string& text, std::string& why) {
  std::array<int, 10> out{};
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < 10; ++i) {
    if (i > 0) {
      if (p == end || *p != ',') {
        why = "expected ten scores, found " + std::to_string(i);
        return std::nullopt;
      }
      ++p;
    }
    int v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    // from_chars skips no spaces, so "12, 20" stops at score 2; a number too big for an int stops
    // here too.
    if (ec != std::errc{} || next == p) {
      why = "score " + std::to_string(i + 1) + " is not a whole number";
      return std::nullopt;
    }
    if (v < 1 || v > kOneWeekNoScore) {
      why = "score " + std::to_string(i + 1) + " is " + std::to_string(v) + ", outside 1 … " + std::to_string(kOneWeekNoScore);
      return std::nullopt;
    }
    // Equal neighbours pass; 12,20,15 fails at 3.
    if (i > 0 && v < out[static_cast<std::size_t>(i - 1)]) {
      why = "the scores are not in ascending order at " + std::to_string(i + 1);
      return std::nullopt;
    }
    out[static_cast<std::size_t>(i)] = v;
    p = next;
  }
  // Anything after the tenth score, even a space, ends here.
  if (p != end) {
    why = "more than ten scores";
    return std::nullopt;
  }
  return out;
}

}  // namespace Game
