#pragma once
// The part of the window the moving selection outline covers: the only part
// its animation draws again.

#include <mesk/ui/geometry.hpp>

#include <chrono>
#include <vector>

namespace mesk::ordra_gui {

struct DocumentTab;

// The outline moves on four times a second; each of its frames draws and
// sends only the band of window rectangles below.
inline constexpr std::chrono::milliseconds kOutlineInterval{250};

// Window rectangles over the tab's canvas that hold every pixel of its
// selection outline, clipped to the canvas; none without an outline or
// before the canvas has been laid out.
std::vector<ui::Rect> outline_band(const DocumentTab& tab);

}  // namespace mesk::ordra_gui
