#pragma once
// Content JSON as every loader reads it: comments allowed, nesting bounded, and every failure of
// the parser (bad syntax, a number too large for a double, nesting too deep) handed back as a
// message instead of thrown. The readers of scenes, templates, sheets and tables walk the values
// recursively, so a file nested thousands of levels deep would otherwise overflow the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

inline constexpr int kMaxJsonDepth = 256;

struct JsonFailure {
  std::string message;     // without nlohmann's "[json.exception…]" prefix
  std::size_t offset = 0;  // byte offset of the fault in the text
};

namespace detail {
struct JsonTooDeep {
  std::size_t depth;
};
std::string plainJsonMessage(const char* what);
}  // namespace detail

// J is nlohmann::json or nlohmann::ordered_json.
template <class J>
[[nodiscard]] std::optional<J> parseContentJson(std::string_view text, JsonFailure& failure) {
  std::size_t offset = 0;
  try {
    // The callback sees every value as it opens; the parser itself is not recursive.
    typename J::parser_callback_t bound = [](int depth, typename J::parse_event_t, J&) {
      if (depth > kMaxJsonDepth) throw detail::JsonTooDeep{static_cast<std::size_t>(depth)};
      return true;
    };
    return J::parse(text, bound, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const detail::JsonTooDeep&) {
    failure.message = "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
  } catch (const typename J::parse_error& e) {
    failure.message = detail::plainJsonMessage(e.what());
    offset = e.byte > 0 ? e.byte - 1 : 0;
  } catch (const typename J::exception& e) {  // e.g. a number too large for a double
    failure.message = detail::plainJsonMessage(e.what());
  }
  failure.offset = offset;
  return std::nullopt;
}

}  // namespace engine
