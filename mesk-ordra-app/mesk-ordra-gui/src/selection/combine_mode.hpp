#pragma once
// How a new selection combines with the current one. Stored as one byte in
// the document tab; a value outside the four acts as Replace.

#include <cstdint>

namespace mesk::ordra_gui {

enum class SelectionCombineMode : std::uint8_t { Replace = 0, Add = 1, Subtract = 2, Intersect = 3 };

namespace selection {
// The mode of one selection gesture: held modifier keys (shift 0x4, control
// 0x20, alt 0x100, logo 0x800) override the stored mode.
SelectionCombineMode combine_mode(std::uint32_t modifiers, SelectionCombineMode stored);
}  // namespace selection

}  // namespace mesk::ordra_gui
