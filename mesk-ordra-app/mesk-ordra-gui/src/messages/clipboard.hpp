/*
 * Defines the clipboard requests and the answers to them. A request carries no data, except
 * CopyText, which brings its text; the Result and ImageCopied messages bring back the outcome
 * later, and both kinds go to the same handle().
 */
#pragma once
// Messages of one handler group: clipboard (handled in clipboard/update.cpp).

#include "messages/common.hpp"
#include <expected>

namespace mesk::ordra_gui {

namespace msg {

struct Copy { MESK_MESSAGE(362, Copy); };
struct Cut { MESK_MESSAGE(363, Cut); };
struct Paste { MESK_MESSAGE(364, Paste); };
struct PasteAsNewLayer { MESK_MESSAGE(365, PasteAsNewLayer); };
struct CopyText {
    MESK_MESSAGE(366, CopyText);
    std::string text;
};
struct PasteText { MESK_MESSAGE(367, PasteText); };
struct PasteTextResult {
    MESK_MESSAGE(368, PasteTextResult);
    // Three outcomes: an error string, success with std::nullopt when there is no text, or success
    // with the text. Test the expected before the optional.
    std::expected<std::optional<std::string>, std::string> result;
};
struct ImageCopied {
    MESK_MESSAGE(369, ImageCopied);
    std::expected<void, std::string> result;
};
struct PasteResult {
    MESK_MESSAGE(370, PasteResult);
    std::expected<std::optional<RgbaPicture>, std::string> result;
};
// Has the same payload as PasteResult; only the type tells the handler which of the two pastes was
// asked for.
struct PasteAsNewLayerResult {
    MESK_MESSAGE(371, PasteAsNewLayerResult);
    std::expected<std::optional<RgbaPicture>, std::string> result;
};

}  // namespace msg

namespace group {
using Clipboard = std::variant<msg::Copy, msg::Cut, msg::Paste, msg::PasteAsNewLayer, msg::CopyText, msg::PasteText, msg::PasteTextResult, msg::ImageCopied, msg::PasteResult, msg::PasteAsNewLayerResult>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Clipboard& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
