#pragma once
// The window of a runtime that tests drive without a display.

#include <mesk/ui/runtime.hpp>

namespace mesk::ordra_gui::test {

inline ui::WindowSettings headless_window(ui::Size size) {
    ui::WindowSettings settings;
    settings.size = size;
    settings.headless = true;
    return settings;
}

}  // namespace mesk::ordra_gui::test
