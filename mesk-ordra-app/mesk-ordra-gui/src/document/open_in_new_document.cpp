// Opening a file as a new document tab.
#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/open_file.hpp"

#include <mesk/support/text.hpp>

namespace mesk::ordra_gui {

std::expected<std::size_t, std::string> App::open_file_in_new_document(const std::filesystem::path& path) {
    // The file is read before a tab exists, so a failure leaves the tabs and
    // the active one as they were.
    auto opened = open_document_file(path);
    if (!opened) return std::unexpected(std::move(opened.error()));
    std::string name = path.has_filename() ? text::from_utf8_lossy(std::string_view(path.filename().native()))
                                           : std::string("Untitled");
    DocumentTab tab = DocumentTab::from_document(std::move(opened->engine), std::move(name), path, false);
    std::optional<std::vector<std::uint8_t>> mask;
    if (tab.engine.document.selection_mask) mask = *tab.engine.document.selection_mask;
    tab.set_selection(std::move(mask));
    ++tab.composite_generation;
    documents.push_back(std::move(tab));
    active_document = documents.size() - 1;
    show_welcome = false;
    // The new document paints with the current tool and colour.
    sync_brush_to_document();
    active_tab().engine.set_brush_color(primary_color);
    add_recent_file(path);
    if (!opened->warnings.empty()) show_open_warnings(*this, path, opened->warnings);
    invalidate_panels();
    return active_document;
}

}  // namespace mesk::ordra_gui
