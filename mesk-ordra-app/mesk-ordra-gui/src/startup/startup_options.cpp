/*
 * Turns the command-line arguments into start-up options in one pass from left to right, stopping
 * at the first error and returning its text. Screenshot options are looked up in a table whose
 * target decides both how many operands follow and which field of the request is filled.
 * Everything else is a help flag, the end-of-options mark or the start-up file.
 */
#include "startup/startup_options.hpp"

#include <fmt/format.h>

#include <array>

namespace mesk::ordra_gui {

// The view points at static storage, so it stays valid for the whole run.
std::string_view usage_text() {
    static constexpr std::string_view kUsage =
        "Usage: mesk [OPTIONS] [FILE]\n"
        "\n"
        "MESK\n"
        "\n"
        "Options:\n"
        "  -h, --help                       Print this help message\n"
        "      --screenshot OUTPUT          Capture the full viewport as PNG\n"
        "      --screenshot-panel PANEL OUTPUT\n"
        "                                   Capture a named panel as PNG\n"
        "      --screenshot-menu MENU OUTPUT\n"
        "                                   Capture a top menu open\n"
        "      --screenshot-search QUERY OUTPUT\n"
        "                                   Capture live title-search results\n"
        "      --screenshot-dialog DIALOG OUTPUT\n"
        "                                   Capture Preferences, About, or New Image\n"
        "      --screenshot-welcome OUTPUT  Capture the post-close welcome surface\n"
        "      --screenshot-svg-editor OUTPUT\n"
        "                                   Capture the SVG node editor fixture\n"
        "\n"
        "Arguments:\n"
        "  FILE                             Image file to open on startup";
    return kUsage;
}

std::expected<void, std::string> ensure_single_screenshot(const std::optional<ScreenshotRequest>& current) {
    if (current) return std::unexpected("only one screenshot operation may be specified");
    return {};
}

// The bounds test comes first, so an index past the end is reported and never read. A value
// starting with a dash is accepted: "--screenshot --help" writes to a file named "--help" and does
// not ask for help.
std::expected<std::string, std::string> require_option_value(std::span<const std::string> args, std::size_t index,
                                                             std::string_view option) {
    if (index >= args.size() || args[index].empty())
        return std::unexpected(fmt::format("{} requires more arguments", option));
    return args[index];
}

namespace {

enum class Target { Output, Panel, Floating, AutoHide, Menu, Search, Dialog, Welcome, SvgEditor };
struct ScreenshotOption {
    std::string_view name;
    Target target;
};
// Names are compared whole, so the order of entries does not matter and "--screenshot=a.png"
// matches none of them. Keep the array size equal to the number of entries: a spare one would have
// an empty name, which an empty argument would match.
constexpr std::array<ScreenshotOption, 9> kScreenshotOptions = {{
    {"--screenshot", Target::Output},
    {"--screenshot-panel", Target::Panel},
    {"--screenshot-floating", Target::Floating},
    {"--screenshot-auto-hide", Target::AutoHide},
    {"--screenshot-menu", Target::Menu},
    {"--screenshot-search", Target::Search},
    {"--screenshot-dialog", Target::Dialog},
    {"--screenshot-welcome", Target::Welcome},
    {"--screenshot-svg-editor", Target::SvgEditor},
}};

// Lists the targets without a name, so a new target takes one unless it is added here.
bool takes_name(Target t) { return t != Target::Output && t != Target::Welcome && t != Target::SvgEditor; }

}  // namespace

// Asking for help does not end the parse: a later bad argument still makes the whole result an
// error.
std::expected<StartupOptions, std::string> StartupOptions::parse(std::span<const std::string> args) {
    StartupOptions options;
    bool end_of_options = false;
    std::size_t i = 0;
    auto take_file = [&](const std::string& arg) -> std::expected<void, std::string> {
        if (options.file) return std::unexpected("only one startup file may be specified");
        options.file = std::filesystem::path(arg);
        return {};
    };
    while (i < args.size()) {
        const std::string& arg = args[i];
        // After "--" each argument is a file, even "-h" or a second "--".
        if (end_of_options) {
            if (auto ok = take_file(arg); !ok) return std::unexpected(ok.error());
            ++i;
            continue;
        }
        if (arg == "--") {
            end_of_options = true;
            ++i;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            ++i;
            continue;
        }
        const ScreenshotOption* option = nullptr;
        for (const auto& o : kScreenshotOptions)
            if (arg == o.name) option = &o;
        if (option) {
            // Checked before the operands are read, so a second screenshot option gets this error
            // even when its own operands are missing.
            if (auto ok = ensure_single_screenshot(options.screenshot); !ok) return std::unexpected(ok.error());
            ScreenshotRequest request;
            std::optional<std::string> name;
            // Walks over the operands and ends on the first argument after them. For
            // "--screenshot-panel Layers a.png" at index 0, the name is read at 1, the output at
            // 2, and parsing resumes at 3; plain "--screenshot a.png" resumes at 2.
            std::size_t operand = i + 1;
            if (takes_name(option->target)) {
                auto value = require_option_value(args, operand++, arg);
                if (!value) return std::unexpected(value.error());
                name = std::move(*value);
            }
            auto output = require_option_value(args, operand++, arg);
            if (!output) return std::unexpected(output.error());
            request.output = std::filesystem::path(*output);
            // The cases that store the name must be the ones takes_name accepts; otherwise the
            // name would be empty here and the request would mean the whole window.
            switch (option->target) {
            case Target::Output: break;
            case Target::Panel: request.panel = name; break;
            case Target::Floating: request.floating_panel = name; break;
            case Target::AutoHide: request.auto_hide_panel = name; break;
            case Target::Menu: request.menu = name; break;
            case Target::Search: request.search = name; break;
            case Target::Dialog: request.dialog = name; break;
            case Target::Welcome: request.welcome = true; break;
            case Target::SvgEditor: request.svg_editor = true; break;
            }
            options.screenshot = std::move(request);
            i = operand;
            continue;
        }
        // The empty test guards front(). An empty argument therefore counts as the file, while a
        // lone "-" is rejected as unknown.
        if (!arg.empty() && arg.front() == '-') return std::unexpected(fmt::format("unknown argument: {}", arg));
        if (auto ok = take_file(arg); !ok) return std::unexpected(ok.error());
        ++i;
    }
    return options;
}

}  // namespace mesk::ordra_gui
