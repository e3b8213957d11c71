#pragma once
// The application's clipboard: text and RGBA pictures through the toolkit's
// clipboard, and, when that cannot give an image, the clipboard programs of
// Linux desktops ("wl-paste" on Wayland, "xclip" otherwise) asked for an
// encoded picture. No state survives a call.
//
// Note: inside namespace mesk::ordra_gui, `io` names this folder's
// namespace; the picture library is mesk::io there.

#include "io/process_runner.hpp"
#include "messages/types.hpp"

#include <mesk/ui/message.hpp>
#include <mesk/ui/task.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ui {
class Clipboard;
}

namespace mesk::ordra_gui::io::clipboard {

inline constexpr std::string_view kLogTarget = "mesk_ordra_gui::io::clipboard";

// The image types asked of wl-paste, in order of preference.
inline constexpr std::string_view kWaylandImageTypes[] = {"image/png", "image/bmp", "image/tiff", "image/jpeg",
                                                          "image/webp"};
// What the fallback programs may take and print.
inline constexpr RunLimits kTypeListLimits{std::chrono::milliseconds(5000), 64 * 1024};
inline constexpr RunLimits kImageLimits{std::chrono::milliseconds(5000), std::size_t(256) << 20};

std::expected<void, std::string> set_text(ui::Clipboard& clipboard, std::string text);
// None when the clipboard holds no text.
std::optional<std::string> get_text(ui::Clipboard& clipboard);
// Puts width x height x 4 RGBA bytes on the clipboard, or "Clipboard set: {}".
std::expected<void, std::string> set_image(ui::Clipboard& clipboard, std::span<const std::uint8_t> rgba,
                                           std::uint32_t width, std::uint32_t height);

// The clipboard's own image as RGBA: taken as it is when it holds width x
// height x 4 bytes, read as RGB triples (alpha 255) when it holds exactly
// width x height x 3, none otherwise. The clipboard's error when it has no
// image to give, which is when the fallback is worth running.
std::expected<std::optional<RgbaPicture>, std::string> facility_image(ui::Clipboard& clipboard);

// Whether this is a Wayland desktop: WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE is "wayland". The first form reads the environment.
bool wayland_session();
bool wayland_session(const char* wayland_display, const char* session_type);

// The picture the desktop's clipboard program prints: on Wayland the first of
// kWaylandImageTypes that "wl-paste --list-types" offers, else PNG through
// xclip; decoded by its content. None when the program is missing, fails,
// prints nothing or something that does not decode.
std::optional<RgbaPicture> fallback_image(ProcessRunner& runner, bool wayland);

// The clipboard's image, or the fallback's when the clipboard has none.
std::optional<RgbaPicture> get_image(ui::Clipboard& clipboard, ProcessRunner& runner, bool wayland);

// get_image as a task: the clipboard is read on the GUI thread and the
// fallback runs on the worker pool; the message is made from the result.
using ImageMessage = std::function<ui::Msg(std::optional<RgbaPicture>)>;
ui::Task get_image_task(ImageMessage to_message);

}  // namespace mesk::ordra_gui::io::clipboard
