/*
 * Picks the selection mode from the held modifiers by fixed priority: control, then shift, then
 * alt.
 */
#include "selection/combine_mode.hpp"

#include "messages/types.hpp"

namespace mesk::ordra_gui::selection {

SelectionCombineMode combine_mode(std::uint32_t modifiers, SelectionCombineMode stored) {
    using enum SelectionCombineMode;
    const bool shift = modifiers & kModShift, control = modifiers & kModControl, alt = modifiers & kModAlt,
               logo = modifiers & kModLogo;
    // Control alone keeps the stored mode; with shift and alt both held, shift wins and gives
    // Intersect.
    if (control) return shift ? Intersect : alt ? Subtract : stored;
    if (shift) return (alt || logo) ? Intersect : Add;
    if (alt) return Subtract;
    return stored;
}

}  // namespace mesk::ordra_gui::selection
