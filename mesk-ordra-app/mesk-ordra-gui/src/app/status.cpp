/*
 * Builds the texts for files that failed to open or opened only in part, and puts messages on the
 * status bar. The show functions all end in show_status, which stores the text with its expiry
 * time and warning flag.
 */
#include "app/status.hpp"

#include "app/app.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mesk::ordra_gui {

void show_status(App& app, std::string text, std::chrono::seconds lasts, bool warning) {
    // Each message the status bar shows, for a look at what the window said
    // (MESK_LOG=mesk_ordra_gui::status=debug).
    log::debug("mesk_ordra_gui::status", "{}", text);
    // The text is moved only now, after the log line has read it. The steady clock keeps the
    // expiry unaffected by changes to the system time.
    app.status_message = StatusMessage{std::move(text), std::chrono::steady_clock::now() + lasts, warning};
}

std::string open_failure_text(const std::filesystem::path& path, std::string_view why) {
    // A path ending in a separator has no file name, so it is shown whole rather than as an empty
    // name.
    const std::filesystem::path name = path.has_filename() ? path.filename() : path;
    return fmt::format("Could not open {}: {}", text::from_utf8_lossy(std::string_view(name.native())), why);
}

std::string open_warning_text(const std::filesystem::path& path, std::span<const std::string> warnings) {
    constexpr std::size_t kShown = 3;
    const std::filesystem::path name = path.has_filename() ? path.filename() : path;
    std::string text = fmt::format("Opened {}, but not all of it could be read: ",
                                   text::from_utf8_lossy(std::string_view(name.native())));
    for (std::size_t i = 0; i < std::min(kShown, warnings.size()); ++i) {
        if (i) text += "; ";
        text += warnings[i];
    }
    // With five warnings, three are listed and "; and 2 more" follows; with three or fewer nothing
    // is added.
    if (warnings.size() > kShown) text += fmt::format("; and {} more", warnings.size() - kShown);
    return text;
}

void show_open_warnings(App& app, const std::filesystem::path& path, std::span<const std::string> warnings) {
    show_status(app, open_warning_text(path, warnings), std::chrono::seconds(30), true);
}

void show_failure(App& app, std::string text) { show_status(app, std::move(text), std::chrono::seconds(10), true); }

void show_open_failure(App& app, const std::filesystem::path& path, std::string_view why) {
    show_failure(app, open_failure_text(path, why));
}

}  // namespace mesk::ordra_gui
