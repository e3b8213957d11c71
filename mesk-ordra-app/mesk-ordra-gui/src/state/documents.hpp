#pragma once
// The open documents: one DocumentTab each, and which one is shown. The tab
// type stays incomplete here, so a file that only needs the rest of App does
// not pay for the engine's headers; files that work on a document include
// document/document_tab.hpp.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mesk::ordra_gui {

struct DocumentTab;

namespace state {

struct Documents {
    std::vector<DocumentTab> documents;
    std::size_t active_document = 0;
    // Set once the last document was closed: the Canvas panel shows the
    // welcome card until a document is made or opened.
    bool show_welcome = false;
    // The "Untitled" document the program started with, which a file of
    // the command line replaces while it is untouched.
    std::uint64_t start_document_serial = 0;
};

}  // namespace state
}  // namespace mesk::ordra_gui
