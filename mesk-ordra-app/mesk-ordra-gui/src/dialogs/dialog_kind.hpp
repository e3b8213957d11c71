#pragma once
// The open modal dialog (App::open_dialog): one of 28 kinds, numbered as the
// dialogs are known everywhere, two of them with a payload.

#include <cstdint>
#include <string>
#include <variant>

namespace mesk::ordra_gui {

// What Expand Canvas asks about: the pasted picture's size and the canvas's.
struct ExpandCanvasSizes {
    std::uint32_t picture_width = 0;
    std::uint32_t picture_height = 0;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    friend bool operator==(const ExpandCanvasSizes&, const ExpandCanvasSizes&) = default;
};

struct DialogKind {
    enum class Kind : std::uint32_t {
        None = 0,
        NewImage = 1,
        BrightnessContrast = 2,
        HueSaturation = 3,
        UnsavedChanges = 4,
        SelectionModify = 5,  // payload: the operation's name
        LayerStyle = 6,
        ImageResize = 7,
        CanvasSize = 8,
        LiveFilter = 9,
        Curves = 10,
        AdjustmentLayer = 11,
        ReduceColors = 12,
        VectorizeBitmap = 13,
        Wavelet = 14,
        Trim = 15,
        ApplyImage = 16,
        Variables = 17,
        About = 18,
        BitmapMode = 19,
        IndexedColor = 20,
        SaveError = 21,
        ExpandCanvas = 22,  // payload: ExpandCanvasSizes
        SvgEditor = 23,
        BrushEditor = 24,
        Preferences = 25,
        OpenDocuments = 26,
        SaveCheck = 27,  // the question in App::save_check
    };
    using enum Kind;

    Kind kind = None;
    std::variant<std::monostate, std::string, ExpandCanvasSizes> payload;

    DialogKind() = default;
    DialogKind(Kind k) : kind(k) {}  // NOLINT(google-explicit-constructor): a kind without payload is a dialog
    static DialogKind selection_modify(std::string operation) {
        DialogKind d(SelectionModify);
        d.payload = std::move(operation);
        return d;
    }
    static DialogKind expand_canvas(ExpandCanvasSizes sizes) {
        DialogKind d(ExpandCanvas);
        d.payload = sizes;
        return d;
    }

    // The dialog's number (0 when none is open).
    std::uint32_t tag() const { return static_cast<std::uint32_t>(kind); }
    bool is_open() const { return kind != None; }
    // Selection Modify's operation name; empty for other kinds.
    const std::string& operation() const {
        static const std::string none;
        const auto* s = std::get_if<std::string>(&payload);
        return s ? *s : none;
    }
    // Expand Canvas's sizes; zeros for other kinds.
    ExpandCanvasSizes expand_sizes() const {
        const auto* s = std::get_if<ExpandCanvasSizes>(&payload);
        return s ? *s : ExpandCanvasSizes{};
    }

    friend bool operator==(const DialogKind&, const DialogKind&) = default;
    friend bool operator==(const DialogKind& d, Kind k) { return d.kind == k; }
};

}  // namespace mesk::ordra_gui
