// The handlers of the messages whose text comes from outside the window: the
// assistant's streamed reply and its end, a generated script, and the scripts
// the panels run with it (the generated one, or one sent to the Script panel).
// The input is a list of messages, each a kind byte, a two-byte length (little
// endian) and that many bytes of text, sent through App::update on a small
// document: whatever they say, nothing escapes a handler, the document's
// layers stay whole and the window's view is built.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"

#include <mesk/ui/inspect.hpp>

namespace {
// One application for the whole run (making one takes about a second); each
// input starts from a fresh document and cleared chat and script panels.
mesk::ordra_gui::App* g_app = nullptr;
}  // namespace

// The application reads and writes its settings under HOME: a private one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/mesk-handlers-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    const std::filesystem::path home = folder;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("MESK_LOG", "off", 1);
    g_app = new mesk::ordra_gui::App(std::move(mesk::ordra_gui::App::create(std::nullopt, std::nullopt).first));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::ordra_gui;
    App& app = *g_app;
    app.update(msg::NewChat{});
    app.update(msg::ClearScript{});
    app.update(msg::ClearScriptGenerator{});
    app.documents.clear();
    app.documents.push_back(DocumentTab::from_document(*mesk::engine_api::Engine::create("Fuzz", 64, 48, false),
                                                      "Fuzz", std::nullopt, false));
    app.active_document = 0;
    for (std::size_t at = 0; at + 3 <= size;) {
        const std::uint8_t kind = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] | std::size_t{data[at + 2]} << 8, size - at - 3);
        std::string text(reinterpret_cast<const char*>(data + at + 3), length);
        at += 3 + length;
        // The tasks the handlers return (a request to the server, a copy to
        // the clipboard) are not run: their answers are the messages here.
        switch (kind % 12) {
            case 0: app.update(msg::ChatInputChanged{std::move(text)}); break;
            case 1: app.update(msg::SendChat{}); break;
            case 2: app.update(msg::ChatStreamText{std::move(text)}); break;
            case 3: app.update(msg::ChatStreamThinking{std::move(text)}); break;
            case 4: app.update(msg::ChatFinished{std::move(text)}); break;
            case 5: app.update(msg::ChatFinished{std::unexpected(std::move(text))}); break;
            case 6: app.update(msg::StopChat{}); break;
            case 7: app.update(msg::ScriptGenerated{std::move(text)}); break;
            case 8: app.update(msg::ScriptGenerated{std::unexpected(std::move(text))}); break;
            case 9: app.update(msg::RunGeneratedScript{}); break;
            case 10: app.update(msg::SendGeneratedScriptToPanel{}); break;
            case 11: app.update(msg::RunScript{}); break;
        }
    }
    for (const auto& tab : app.documents)
        for (const auto& l : tab.engine.document.layers)
            if (l.pixels.size() != std::size_t{l.width} * l.height * 4) __builtin_trap();
    (void)mesk::ui::text_content(app.view());
    return 0;
}
