#pragma once
// Lets the headers of this module name their enums' values for scene files (the template itself
// lives in engine/core/fields.hpp). Specialisations sit next to their enums, so every file that
// reads or writes a field sees the same names.

#include <array>

namespace engine {
template <class E>
struct EnumNames;
}  // namespace engine
