// Opening a file as a new document tab.
#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "document/open_file.hpp"
#include "text/system_font.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/support/text.hpp>

#include <new>

namespace mesk::ordra_gui {

std::expected<PreparedOpen, std::string> prepare_open(const std::filesystem::path& path) {
    // A file that asks for more memory than there is fails as any unreadable
    // file does, whichever step runs out (the reading or the tab's tiles and
    // composite), and on every road that opens it.
    try {
        // Taken before the reading: a change made while it reads counts as a
        // change, so no save takes it for the file this tab holds.
        const auto stamp = stamp_of(path);
        auto opened = [&] {
            progress::Stage reading(0.0, 0.85);
            return open_document_file(path);
        }();
        if (!opened) return std::unexpected(std::move(opened.error()));
        if (progress::stop_requested()) return std::unexpected(std::string(progress::kStoppedText));
        std::string name = path.has_filename() ? text::from_utf8_lossy(std::string_view(path.filename().native()))
                                               : std::string("Untitled");
        // What the open could not read is missing from the document: it
        // differs from its file, which a save would change.
        const bool incomplete = !opened->warnings.empty();
        DocumentTab tab = DocumentTab::from_document(std::move(opened->engine), std::move(name), path, incomplete);
        std::optional<std::vector<std::uint8_t>> mask;
        if (tab.engine.document.selection_mask) mask = *tab.engine.document.selection_mask;
        tab.set_selection(std::move(mask));
        ++tab.composite_generation;
        tab.file_stamp = stamp;
        tab.open_losses = opened->warnings;
        progress::report(1, 1);
        return PreparedOpen{std::move(tab), std::move(opened->warnings)};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kNotEnoughMemoryToOpen));
    }
}

std::size_t App::adopt_opened(const std::filesystem::path& path, PreparedOpen opened, bool into_start_document) {
    // A text drag or a text being typed on the document left behind ends
    // as its step.
    finish_inline_text_edit();
    const bool replace = into_start_document && documents.size() == 1 && documents[0].serial == start_document_serial &&
                         !documents[0].unsaved() && !documents[0].path &&
                         documents[0].engine.document.history.empty();
    if (replace) {
        documents[0] = std::move(opened.tab);
        active_document = 0;
    } else {
        documents.push_back(std::move(opened.tab));
        active_document = documents.size() - 1;
    }
    show_welcome = false;
    // Its texts are drawn in their own fonts, where this machine has them.
    load_document_fonts(*this);
    DocumentTab& tab = active_tab();
    tab.full_upload = true;
    tab.selection_dirty = true;
    // The new document paints with the current tool and colour.
    sync_brush_to_document();
    tab.engine.set_brush_color(primary_color);
    add_recent_file(path);
    if (!opened.warnings.empty()) show_open_warnings(*this, path, opened.warnings);
    invalidate_panels();
    return active_document;
}

std::expected<std::size_t, std::string> App::open_file_in_new_document(const std::filesystem::path& path) {
    // The file is read before a tab exists, so a failure leaves the tabs and
    // the active one as they were.
    auto opened = prepare_open(path);
    if (!opened) return std::unexpected(std::move(opened.error()));
    return adopt_opened(path, std::move(*opened), false);
}

}  // namespace mesk::ordra_gui
