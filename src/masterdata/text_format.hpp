#pragma once
// Fills the "{0}", "{1}" … placeholders of a localized text. Anything else in braces, or a
// placeholder without a value, is shown as it stands.

#include <string>
#include <string_view>
#include <vector>

namespace MasterData {

[[nodiscard]] std::string FormatText(std::string_view text, const std::vector<std::string>& values);

template <class... Args>
[[nodiscard]] std::string FormatText(std::string_view text, const Args&... args) {
  [[maybe_unused]] auto toText = [](const auto& v) -> std::string {
    if constexpr (std::is_convertible_v<decltype(v), std::string_view>) return std::string(std::string_view(v));
    else return std::to_string(v);
  };
  return FormatText(text, std::vector<std::string>{toText(args)...});
}

}  // namespace MasterData
