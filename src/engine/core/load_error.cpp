/*
 * Turns load errors into text: message() joins the non-empty location parts and the reason with
 * colons, and joinMessages adds the line breaks.
 */
#include "engine/core/load_error.hpp"

namespace engine {

std::string LoadError::message() const {
  std::string m = file;
  if (!objectPath.empty()) m += ": " + objectPath;
  if (!field.empty()) m += ": " + field;
  return m + ": " + reason;
}

std::string joinMessages(const std::vector<LoadError>& errors) {
  std::string out;
  for (const LoadError& e : errors) out += (out.empty() ? "" : "\n") + e.message();
  return out;
}

}  // namespace engine
