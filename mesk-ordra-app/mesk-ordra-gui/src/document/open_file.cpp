#include "document/open_file.hpp"
#include "document/document_tab.hpp"


#include <new>

namespace mesk::ordra_gui {

std::optional<std::string> file_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return lowercase_ascii(name.substr(dot + 1));
}

std::expected<OpenedDocument, std::string> open_document_file(const std::filesystem::path& path) {
    try {
        // A fresh engine takes the file through the loader of its extension;
        // the engine is dropped again when that fails.
        auto engine = engine_api::Engine::create("Untitled", 1, 1, true);
        if (!engine) return std::unexpected(engine.error());
        // The window shows the engine's composite itself: no copy of its own to book.
        auto opened = engine->open_file(path);
        if (!opened) return std::unexpected(std::move(opened.error()));
        std::vector<std::string> warnings = std::move(*opened);
        return OpenedDocument{std::move(*engine), std::move(warnings)};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kNotEnoughMemoryToOpen));
    }
}

}  // namespace mesk::ordra_gui
