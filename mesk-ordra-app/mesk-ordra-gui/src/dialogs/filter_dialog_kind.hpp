#pragma once
// The live filters that have a parameter form; None is 25.

#include <cstdint>

namespace mesk::ordra_gui {

enum class FilterDialogKind : std::uint8_t { None = 25 };

}  // namespace mesk::ordra_gui
