/*
 * Copies a text in one pass and puts values in place of numbered placeholders; an inserted value
 * is not scanned again, so "{1}" inside it stays literal.
 */
#include "masterdata/text_format.hpp"

namespace MasterData {

std::string FormatText(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t close = text.find('}', i + 1);
      // Allows one to three digits: "{999}" gives close - i = 4, and stoul cannot overflow.
      if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
        std::string_view digits = text.substr(i + 1, close - i - 1);
        bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (numeric) {
          std::size_t index = std::stoul(std::string(digits));
          if (index < values.size()) {
            out += values[index];
            i = close;
            continue;
          }
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace MasterData
