/*
 * Cuts the library's bracketed tag and the position phrase off a JSON error message, leaving the
 * plain reason.
 */
#include "engine/core/json_text.hpp"

namespace engine::detail {

std::string plainJsonMessage(const char* what) {
  std::string text = what;
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error …"
  if (auto close = text.find("] "); text.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    text = text.substr(close + 2);
  // Without "parse error" the search starts at npos and finds nothing.
  if (auto colon = text.find(": ", text.find("parse error")); text.rfind("parse error", 0) == 0 &&
                                                              colon != std::string::npos)
    text = text.substr(colon + 2);
  return text;
}

}  // namespace engine::detail
