#pragma once
// The Canvas Size dialog: a new width and height (or, with "Relative size",
// the change of each), and the 3 x 3 anchor grid that decides where the old
// image sits on the new canvas.

#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::dialogs::canvas_size {

// The anchor cells' labels by row, then column.
inline constexpr std::array<std::array<std::string_view, 3>, 3> kAnchorLabels{{
    {"TL", "TC", "TR"},
    {"ML", "MC", "MR"},
    {"BL", "BC", "BR"},
}};

struct Input : Frame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool relative = false;
    std::uint64_t anchor_row = 1;
    std::uint64_t anchor_column = 1;
    const std::optional<std::string>& error;
};

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::canvas_size
