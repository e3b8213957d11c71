#pragma once
// Opening a file into an engine by its extension.

#include "document/document_tab.hpp"

#include <mesk/engine_api/engine.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {

// A file opened into an engine, with what its loader could not read of it
// (one line each, such as the layers of a KRA file whose data is damaged).
struct OpenedDocument {
    engine_api::Engine engine;
    std::vector<std::string> warnings;
};

// Why an open failed when the file asked for more memory than there is.
inline constexpr std::string_view kNotEnoughMemoryToOpen = "not enough memory to open the file";

struct PreparedOpen {
    DocumentTab tab;
    std::vector<std::string> warnings;
};

// A file opened and made into a tab, ready to join the window: the work of
// an open that may run off the window's thread.
struct PreparedOpen;
std::expected<PreparedOpen, std::string> prepare_open(const std::filesystem::path& path);

// Opens a file into an engine by its extension; the loader's error text on
// failure.
std::expected<OpenedDocument, std::string> open_document_file(const std::filesystem::path& path);
// The extension as the openers see it: after the file name's last dot,
// lower-cased; none for dot-files, ".." or a name without a dot.
std::optional<std::string> file_extension(const std::filesystem::path& path);

}  // namespace mesk::ordra_gui
