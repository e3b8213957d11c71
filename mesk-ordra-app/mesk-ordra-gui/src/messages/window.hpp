#pragma once
// Messages of one handler group: window operations, closing and screenshots (handled in title_bar/update.cpp).

#include "messages/common.hpp"
#include <mesk/ui/window_types.hpp>

namespace mesk::ordra_gui {

namespace msg {

struct WindowDrag { MESK_MESSAGE(412, WindowDrag); };
struct WindowMinimize { MESK_MESSAGE(413, WindowMinimize); };
struct WindowToggleMaximize { MESK_MESSAGE(414, WindowToggleMaximize); };
struct CloseWindow { MESK_MESSAGE(415, CloseWindow); };
struct WindowOpened {
    MESK_MESSAGE(416, WindowOpened);
    ui::WindowId id = 0;
};
struct CaptureScreenshot { MESK_MESSAGE(417, CaptureScreenshot); };
struct ScreenshotCaptured {
    MESK_MESSAGE(418, ScreenshotCaptured);
    ui::WindowScreenshot image;
};

}  // namespace msg

namespace group {
using Window = std::variant<msg::WindowDrag, msg::WindowMinimize, msg::WindowToggleMaximize, msg::CloseWindow, msg::WindowOpened, msg::CaptureScreenshot, msg::ScreenshotCaptured>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Window& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
