#pragma once
// The command of a menu leaf, a palette result, a toolbar button or a keyboard
// shortcut: a numbered kind and, for some kinds, a payload (a byte or a named
// kind of one byte, a tool or a text). The dispatch switches on the number, so the numbers are fixed and
// keep their gaps (29, 32-34, 41, 42, 46, 69-71). A leaf without a command has
// no MenuAction at all (MenuItem::command is empty).

#include "dialogs/filter_dialog_kind.hpp"
#include "dock/panel_id.hpp"
#include "selection/combine_mode.hpp"
#include "theme/theme_preset.hpp"

#include <mesk/protocol/tool.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace mesk::ordra_gui {

class MenuAction {
public:
    enum class Kind : std::uint8_t {
        New = 0,
        Open = 1,
        Save = 2,
        SaveAs = 3,
        OpenRecent = 4,  // text: a file path
        ClearRecent = 5,
        Import = 6,
        ImportSvg = 7,
        ImportAbrBrushes = 8,
        Export = 9,
        StepBackward = 10,
        StepForward = 11,
        Copy = 12,
        Cut = 13,
        Clear = 14,
        Paste = 15,
        PasteAsNewLayer = 16,
        Fill = 17,
        Stroke = 18,
        FreeTransform = 19,
        Preferences = 20,
        CanvasSize = 21,
        ImageSize = 22,
        ImageSubmenu = 23,  // byte: 0 Mode, 1 Adjustments
        ColorMode = 24,     // byte: 0 RGB, 1 Grayscale, 2 Indexed, 3 Bitmap, 4 CMYK
        BrightnessContrast = 25,
        HueSaturation = 26,
        AdjustmentFilter = 27,  // a FilterDialogKind
        Curves = 28,
        AutoAdjust = 30,  // byte: 0 tone, 1 contrast, 2 colour
        ReduceColors = 31,
        Rotate90Cw = 35,
        Rotate90Ccw = 36,
        Rotate180 = 37,
        FlipHorizontal = 38,
        FlipVertical = 39,
        Crop = 40,
        InvertNegative = 43,
        Duplicate = 44,
        ApplyImage = 45,
        NewLayer = 47,
        DuplicateLayer = 48,
        DeleteLayer = 49,
        GroupLayers = 50,
        LayerStyle = 51,
        MergeDown = 52,
        FlattenImage = 53,
        AlignLayer = 54,  // text: an edge name
        SelectAll = 55,
        Deselect = 56,
        Reselect = 57,
        Inverse = 58,
        Grow = 59,
        Shrink = 60,
        Feather = 61,
        Border = 62,
        Smooth = 63,
        SelectionMode = 64,  // a SelectionCombineMode
        ConvertSelectionToLayerMask = 65,
        TransformSelection = 66,
        SaveSelection = 67,
        LoadSelection = 68,
        Filter = 72,  // 72..78, text: a filter id
        NoiseFilter = 73,
        PixelateFilter = 74,
        ColorFilter = 75,
        RestoreFilter = 76,
        StylizeFilter = 77,
        TextureFilter = 78,
        ZoomIn = 79,
        ZoomOut = 80,
        FitTheArea = 81,
        PixelToPixel = 82,
        ResetPan = 83,
        ViewerMode = 84,
        TogglePanel = 85,  // a PanelId
        OpenDocuments = 86,
        ResetLayout = 87,
        Tool = 88,   // a tool with its custom shape index
        Theme = 89,  // a ThemePreset
        CropImage = 90,
        GaussianBlur5px = 91,
        MosaicPixelate8px = 92,
        UnsharpMask = 93,
        About = 94,
    };
    using enum Kind;

    // What a kind carries besides its number: Byte is a plain byte or a
    // named kind kept in one.
    enum class PayloadForm : std::uint8_t { None, Byte, Tool, Text };
    static constexpr PayloadForm payload_form(Kind kind);

    // Kind 0 (New): a message that carries an action needs a default value.
    constexpr MenuAction() = default;
    // A kind without payload, as in MenuAction{MenuAction::Save}; a kind that
    // needs a payload does not compile here and takes its factory below.
    consteval MenuAction(Kind kind) : kind_(kind) {
        if (payload_form(kind) != PayloadForm::None) throw "this kind carries a payload: use its factory";
    }

    static MenuAction open_recent(std::string path);
    static MenuAction image_submenu(std::uint8_t submenu);
    static MenuAction color_mode(std::uint8_t mode);
    static MenuAction adjustment_filter(FilterDialogKind kind);
    static MenuAction auto_adjust(std::uint8_t mode);
    static MenuAction align_layer(std::string edge);
    static MenuAction selection_mode(SelectionCombineMode mode);
    // One of the seven filter kinds, Filter to TextureFilter; any other kind
    // is a programming error and stops the program.
    static MenuAction filter(Kind kind, std::string filter_id);
    static MenuAction toggle_panel(PanelId panel);
    static MenuAction tool(protocol::Tool tool);
    static MenuAction theme(ThemePreset preset);

    Kind kind() const { return kind_; }
    std::uint8_t number() const { return static_cast<std::uint8_t>(kind_); }
    // The byte of kinds 23, 24 and 30; 0 for other kinds.
    std::uint8_t byte() const;
    // The named payloads of kinds 27, 64, 85 and 89; the first value for
    // other kinds.
    FilterDialogKind filter_dialog() const;
    SelectionCombineMode combine_mode() const;
    PanelId panel() const;
    ThemePreset theme_preset() const;
    // The path, edge name or filter id of kinds 4, 54 and 72 to 78; empty for
    // other kinds.
    std::string_view text() const;
    // The tool of kind 88; the default tool for other kinds.
    protocol::Tool chosen_tool() const;
    // The command reads or changes the shown document (saving, history,
    // clipboard, image, layer, selection and filter commands). While the
    // welcome placeholder stands in for a document these are disabled and
    // do nothing: the blank document behind it is not the user's.
    bool needs_document() const;

    friend bool operator==(const MenuAction&, const MenuAction&) = default;
    friend std::string menu_action_text(const MenuAction& action);

private:
    using Payload = std::variant<std::monostate, std::uint8_t, FilterDialogKind, SelectionCombineMode,
                                 PanelId, ThemePreset, protocol::Tool, std::string>;
    template <class T>
    T payload_or_first() const {
        const T* value = std::get_if<T>(&payload_);
        return value ? *value : T{};
    }
    // The payload of a Byte kind as its number, whichever type holds it.
    std::uint8_t payload_number() const;
    MenuAction(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_ = Kind::New;
    Payload payload_;
};

constexpr MenuAction::PayloadForm MenuAction::payload_form(Kind kind) {
    switch (kind) {
    case ImageSubmenu:
    case ColorMode:
    case AdjustmentFilter:
    case AutoAdjust:
    case SelectionMode:
    case TogglePanel:
    case Theme: return PayloadForm::Byte;
    case Tool: return PayloadForm::Tool;
    case OpenRecent:
    case AlignLayer:
    case Filter:
    case NoiseFilter:
    case PixelateFilter:
    case ColorFilter:
    case RestoreFilter:
    case StylizeFilter:
    case TextureFilter: return PayloadForm::Text;
    default: return PayloadForm::None;
    }
}

// The kind's name ("OpenRecent"); empty for a number no kind has.
std::string_view menu_action_name(MenuAction::Kind kind);

// The action as a line of text: the kind's name with its payload, e.g.
// "Save", "OpenRecent(\"/a/b.png\")", "TogglePanel(1)", "Tool(Eyedropper)".
std::string menu_action_text(const MenuAction& action);

}  // namespace mesk::ordra_gui
