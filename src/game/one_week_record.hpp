#pragma once
// The one-week battle's ranking as the save keeps it: the player's ten best scores (turns to win,
// fewer is better), ascending, as one text of ten comma-separated numbers under the key "OWS".
// A place without a result holds 50, above every rival's score.

#include <array>
#include <optional>
#include <string>

namespace Game {

inline constexpr const char* kOneWeekScoreKey = "OWS";
inline constexpr int kOneWeekNoScore = 50;

std::string EncodeScores(const std::array<int, 10>& scores);
// The table read back, or nothing when the text is not ten ascending whole numbers from 1 to 50
// (`why` then says what is wrong).
std::optional<std::array<int, 10>> DecodeScores(const std::string& text, std::string& why);

}  // namespace Game
