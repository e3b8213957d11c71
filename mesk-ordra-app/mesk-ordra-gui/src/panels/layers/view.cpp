/*
 * Builds the widget tree of the layer list: a header for the active layer, one line for each row
 * that layer_ui::visible_rows returns, and an action toolbar below. Clicks and drags change
 * nothing here; they are turned into messages. On each run, view first checks the look of the
 * cached lines, then asks cached_line for each line, which calls tree_line only when the row or
 * its LineKey has changed. The LineCache lives in State between frames, so whatever tree_line
 * reads must be covered by the row comparison, by line_key, or by the palette and metrics test in
 * view.
 */
#include "panels/layers/view.hpp"

#include "assets/assets.hpp"
#include "layer_ui/layer_ui.hpp"
#include "messages/colours.hpp"
#include "messages/history.hpp"
#include "messages/layer_styles.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "panels/layers/icon_button.hpp"
#include "panels/layers/toolbar.hpp"
#include "panels/panel_style.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/blend/blend_modes.hpp>
#include <mesk/support/text.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/context_click.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shrink_responsive.hpp>
#include <mesk/ui/value_slider.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace mesk::ordra_gui::panels::layers {

namespace {

using protocol::EffectKind;
using protocol::LayerInfo;
using protocol::LayerType;

// Width of one nesting step: a row at depth 2 starts 2 * 14 = 28 px in.
constexpr float kIndent = 14;
// A layer line: the 32 px thumbnail, its padding and the gap to the next.
constexpr float kLineHeight = 32 + 4 + 1;
const ui::LineHeight kLine = ui::LineHeight::relative(1.3f);

struct StyleLine {
    std::string_view label;
    ui::Color color;
};
// effect_line indexes this table with the numeric value of EffectKind, so the entries must keep
// the order of that enum.
constexpr std::array<StyleLine, 10> kStyleLines = {{
    {"Drop Shadow", ui::Color::rgb(0.86f, 0.39f, 0.39f)},
    {"Inner Shadow", ui::Color::rgb(0.71f, 0.47f, 0.47f)},
    {"Outer Glow", ui::Color::rgb(0.86f, 0.86f, 0.39f)},
    {"Inner Glow", ui::Color::rgb(0.71f, 0.71f, 0.39f)},
    {"Bevel & Emboss", ui::Color::rgb(0.39f, 0.71f, 0.86f)},
    {"Satin", ui::Color::rgb(0.71f, 0.55f, 0.86f)},
    {"Color Overlay", ui::Color::rgb(0.5f, 0.5f, 0.5f)},
    {"Gradient Overlay", ui::Color::rgb(0.5f, 0.5f, 0.5f)},
    {"Pattern Overlay", ui::Color::rgb(0.5f, 0.5f, 0.5f)},
    {"Stroke", ui::Color::rgb(0.5f, 0.5f, 0.5f)},
}};

// Glyph colours by layer kind, shared by the thumbnail fallback and the badge at the end of a
// line; kGroup and kAdjustment are used by the badge alone.
constexpr ui::Color kVector = ui::Color::rgb(0.4f, 0.8f, 0.4f);
constexpr ui::Color kText = ui::Color::rgb(0.4f, 0.6f, 1.0f);
constexpr ui::Color kMask = ui::Color::rgb(0.8f, 0.4f, 0.8f);
constexpr ui::Color kGroup = ui::Color::rgb(0.85f, 0.7f, 0.3f);
constexpr ui::Color kAdjustment = ui::Color::rgb(0.95f, 0.65f, 0.25f);

// The icons every row uses, looked up once.
struct Icons {
    ui::SvgHandle visible = embedded_asset("icons/visible.svg");
    ui::SvgHandle hidden = embedded_asset("icons/eye_closed.svg");
    ui::SvgHandle lock = embedded_asset("icons/lock.svg");
    ui::SvgHandle unlock = embedded_asset("icons/unlock.svg");
    ui::SvgHandle style = embedded_asset("icons/layer-style.svg");
    ui::SvgHandle group = embedded_asset("icons/panel-layers.svg");
};
// A function-local static, so the assets are fetched at the first call and not during the
// program's static initialisation.
const Icons& icons() {
    static const Icons cached;
    return cached;
}

// Ignores the status, so hovering or pressing brings no background back.
ui::ButtonStyle transparent_button(ui::ButtonStatus) {
    ui::ButtonStyle s;
    s.background = std::nullopt;
    return s;
}

// A layer's name: the interface text, and one size above the panel text when
// that is larger, so the names follow the panel's font setting too.
float name_text_size(const Metrics& m) { return std::max(m.ui_text_size, m.panel_text_size + 1.0f); }

// Sets no font, unlike the ui::text chains that pass metrics.font. Without a colour it hands
// nullopt on, as for the group arrow in tree_line.
ui::Element text(std::string content, float size, std::optional<ui::Color> color = std::nullopt) {
    return ui::text(std::move(content)).size(size).line_height(kLine).color(color);
}

ui::Element mask_banner(const Input& in) {
    const auto& m = in.metrics;
    // label_color only tints the button's text; paint is what a press sends as the primary colour.
    // The top byte is the alpha, so 0xFF000000 is opaque black.
    auto choice = [&](std::string label, ui::Color label_color, PackedColor paint) {
        return ui::button(ui::text(std::move(label)).size(m.panel_text_size).line_height(kLine).font(m.font).color(label_color))
            .padding(ui::Padding(2, 4))
            .style(transparent_button)
            .on_press(msg::SetPrimaryColor{paint});
    };
    return ui::container(ui::column(text("Mask Mode Active:", m.panel_text_size, in.palette.accent),
                                    ui::row(choice("⚪ White (Reveal)", ui::Color::Black, 0xFFFFFFFFu),
                                            choice("⬛ Black (Hide)", ui::Color::White, 0xFF000000u))
                                        .spacing(4))
                             .spacing(2))
        .padding(4)
        .style(bordered_box(ui::Color::rgba(0.2f, 0.2f, 0.2f, 0.5f), in.palette.accent, 1));
}

// Each change sends the new value, 0 to 1, for the captured layer id. Letting go sends a separate
// SliderReleased, which marks the end of a drag apart from its steps.
ui::Element opacity_slider(const Input& in, std::uint64_t id, float opacity) {
    return ui::ValueSlider("Opacity", opacity, {0.0f, 1.0f}, 0.01f, "%", 0,
                           in_panel_text(themed_slider_style(in.palette, in.palette.pressed_bg), in.metrics),
                           [id](float v) { return msg::SetLayerOpacity{id, v}; })
        .on_release(msg::SliderReleased{});
}

// active is null when no row has the active id. The controls are still built then, showing Normal,
// full opacity and unlocked, and their messages carry in.active_layer_id as it is.
ui::Element header(const Input& in, const LayerInfo* active) {
    const std::uint64_t id = in.active_layer_id;
    const blend::BlendMode mode = active ? active->blend_mode : blend::BlendMode::Normal;
    const float opacity = active ? active->opacity : 1.0f;
    const bool locked = active && active->locked;
    ui::Column col;
    col.spacing(2);
    if (in.editing_mask)
        col.push(mask_banner(in));
    else
        col.push(ui::Space(0.0f, ui::Length::shrink()));
    // The list index is cast to and from BlendMode, so kBlendModeLabels must follow the order of
    // that enum.
    std::vector<std::string> labels(blend::kBlendModeLabels.begin(), blend::kBlendModeLabels.end());
    col.push(ui::row(ui::PickList(std::move(labels), static_cast<std::size_t>(mode), [id](std::size_t i) {
                         return msg::SetLayerBlendMode{id, static_cast<blend::BlendMode>(i)};
                     }).text_size(in.metrics.panel_text_size)));
    col.push(opacity_slider(in, id, opacity));
    // The icon shows the present state, while the label names what a press will do. The buttons in
    // tree_line follow the same rule.
    col.push(ui::row(icon_button(locked ? icons().lock : icons().unlock, locked ? "Unlock Layer" : "Lock Layer",
                                 msg::ToggleLayerLock{id}, in.palette, 12),
                     icon_button(icons().style, "Layer Style", msg::OpenLayerStyleDialog{}, in.palette, 12))
                 .spacing(8));
    return col;
}

// A layer's or a mask's picture, pixel for pixel, in its 42 x 32 cell.
ui::Element picture_cell(const ui::ImageHandle& image, float width, float height, const ui::BoxStyle& style) {
    // The padding of 1 leaves 40 x 30 px for the picture; what is larger is cropped and what is
    // smaller is centred.
    return ui::container(ui::image(image).width(width).height(height).filter_method(ui::FilterMethod::Nearest))
        .width(42.0f)
        .height(32.0f)
        .padding(1)
        .center()
        .crop()
        .style(style);
}

ui::Element layer_thumbnail_cell(const Input& in, const LayerInfo& r, bool active) {
    const ThemePalette& p = in.palette;
    // The white 2 px frame marks the layer's pixels as the edit target. While the mask is being
    // edited the mark moves to the frame in mask_cell, so the two are not highlighted together.
    const bool strong = active && !in.editing_mask;
    const ui::Color border = strong ? ui::Color::White : p.border;
    const float width = strong ? 2.0f : 1.0f;
    ui::Element cell;
    // Groups are tested first, so a group shows its icon even if a picture exists for its id. This
    // cell has no frame, so an active group is marked by the row background alone.
    if (r.layer_type == LayerType::Group) {
        cell = ui::container(ui::svg(icons().group).width(18.0f).height(18.0f).tint(p.text_secondary))
                   .width(42.0f)
                   .height(32.0f)
                   .align_y(ui::Alignment::Center);
    } else if (const LayerThumbnail* t = [&]() -> const LayerThumbnail* {
                   // Null both when no picture map was given and when the map has no entry for
                   // this row; either way the glyph cell below is used.
                   if (!in.thumbnails) return nullptr;
                   const auto it = in.thumbnails->find(r.id);
                   return it == in.thumbnails->end() ? nullptr : &it->second;
               }()) {
        cell = picture_cell(t->image, static_cast<float>(t->width), static_cast<float>(t->height),
                            bordered_box(ui::Color::Black, border, width));
    } else {
        const auto [glyph, color] = [&]() -> std::pair<const char*, ui::Color> {
            switch (r.layer_type) {
            case LayerType::Vector: return {"V", kVector};
            case LayerType::Text: return {"T", kText};
            case LayerType::Mask: return {"M", kMask};
            default: return {"▣", p.text_secondary};
            }
        }();
        cell = ui::container(text(glyph, 12, color))
                   .width(42.0f)
                   .height(32.0f)
                   .center()
                   .style(bordered_box(ui::Color::White.with_alpha(0.05f), border, width));
    }
    return ui::mouse_area(std::move(cell)).on_press(msg::LayerTargetSelect{r.id, LayerEditTarget::Pixels});
}

ui::Element mask_cell(const Input& in, const LayerInfo& r, const MaskThumbnail& mask, bool active) {
    const ThemePalette& p = in.palette;
    const bool editing = active && in.editing_mask;
    const ui::BoxStyle style = bordered_box(ui::Color::Black, editing ? p.success : p.border, editing ? 2.0f : 1.0f);
    ui::Element content;
    // A mask entry without a picture still gets a cell of the same size, so the mask can be
    // selected and its context menu opened.
    if (mask.image) {
        content = picture_cell(*mask.image, static_cast<float>(mask.image->width()),
                               static_cast<float>(mask.image->height()), style);
    } else {
        content = ui::container(ui::text("Mask")
                                    .size(in.metrics.small_text_size)
                                    .line_height(kLine)
                                    .font(in.metrics.font)
                                    .color(p.text))
                      .width(42.0f)
                      .height(32.0f)
                      .center()
                      .style(style);
    }
    const std::uint64_t id = r.id;
    return ui::context_click(ui::button(std::move(content))
                                 .padding(ui::Padding(0))
                                 .style(transparent_button)
                                 .on_press(msg::LayerTargetSelect{id, LayerEditTarget::Mask}),
                             [id](ui::Point at) { return msg::OpenLayerContextMenu{id, at.x, at.y, LayerEditTarget::Mask}; });
}

// A linear search, called only for rows with has_adjustment. A flagged row without a listed label
// gets the general word, so its text is not empty for want of an entry.
std::string_view adjustment_label(const Input& in, std::uint64_t id) {
    for (const auto& [row_id, label] : in.adjustment_labels)
        if (row_id == id) return label;
    return "Adjustment";
}

ui::Element kind_badge(const LayerInfo& r) {
    // Tested before the type, so an adjustment layer shows A whatever its layer_type is. Types not
    // listed below get an empty text, which still fills the cell.
    if (r.has_adjustment) return text("A", 8, kAdjustment);
    switch (r.layer_type) {
    case LayerType::Vector: return text("V", 8, kVector);
    case LayerType::Text: return text("T", 8, kText);
    case LayerType::Mask: return text("M", 8, kMask);
    case LayerType::Group: return text("G", 8, kGroup);
    default: return text("", 8);
    }
}

// Each choice below pushes one cell in either branch, so a line has the same nine cells in the
// same order. Anything this function starts to read beyond the row, the palette and the metrics
// must also go into LineKey, or cached_line will return a line built from old facts.
ui::Element tree_line(const Input& in, const layer_ui::LayerTreeEntry& entry) {
    const LayerInfo& r = in.rows[entry.row_index];
    const ThemePalette& p = in.palette;
    const bool active = r.id == in.active_layer_id;
    const std::uint64_t id = r.id;

    ui::Row cells;
    cells.spacing(2).align_y(ui::Alignment::Center);
    // The 12 px space of other rows stands in for the arrow button, so the icons after it line up
    // between groups and layers.
    if (entry.is_group)
        cells.push(ui::button(text(r.collapsed ? "▶" : "▼", 10))
                       .padding(ui::Padding(0, 1))
                       .style(transparent_button)
                       .on_press(msg::ToggleLayerCollapsed{id}));
    else
        cells.push(ui::Space(12.0f, ui::Length::shrink()));
    cells.push(icon_button(r.visible ? icons().visible : icons().hidden, r.visible ? "Hide" : "Show",
                           msg::ToggleLayerVisibility{id}, p, 18));
    cells.push(icon_button(r.locked ? icons().lock : icons().unlock, r.locked ? "Unlock" : "Lock",
                           msg::ToggleLayerLock{id}, p, 16));
    cells.push(layer_thumbnail_cell(in, r, active));
    // Stays null only when there is no mask entry. An entry without a picture is still passed on
    // to mask_cell, which draws its text fallback.
    const MaskThumbnail* mask = nullptr;
    if (in.mask_thumbnails) {
        const auto it = in.mask_thumbnails->find(id);
        if (it != in.mask_thumbnails->end()) mask = &it->second;
    }
    if (mask)
        cells.push(mask_cell(in, r, *mask, active));
    else
        cells.push(ui::Space(0.0f, ui::Length::shrink()));
    // The line's tooltip shows the whole name.
    cells.push(ui::container(ui::text(display_name(r.name))
                                 .size(name_text_size(in.metrics))
                                 .font(in.metrics.font)
                                 .line_height(kLine)
                                 .elide()
                                 .color(p.text))
                   .width(ui::Length::fill())
                   .height(32.0f)
                   .align_y(ui::Alignment::Center));
    if (r.has_adjustment)
        cells.push(ui::text(std::string(adjustment_label(in, id)))
                       .size(in.metrics.small_text_size)
                       .font(in.metrics.font)
                       .line_height(kLine)
                       .color(p.text_secondary));
    else
        cells.push(ui::Space(0.0f, ui::Length::shrink()));
    if (r.has_effects)
        cells.push(icon_button(icons().style, "Layer Style", msg::OpenLayerStyleDialog{}, p, 16));
    else
        cells.push(ui::Space(1.0f, ui::Length::shrink()));
    cells.push(kind_badge(r));

    ui::BoxStyle row_style;
    if (active) {
        row_style.background = p.accent.with_alpha(0.18f);
        row_style.border = ui::Border{p.accent.with_alpha(0.4f), 1, ui::Radius(0)};
    }
    ui::Element row = ui::container(std::move(cells)).width(ui::Length::fill()).padding(ui::Padding(2, 3)).style(row_style);
    row = ui::mouse_area(std::move(row)).on_press(msg::LayerTargetSelect{id, LayerEditTarget::Pixels});
    row = ui::context_click(std::move(row), [id](ui::Point at) {
        return msg::OpenLayerContextMenu{id, at.x, at.y, LayerEditTarget::Pixels};
    });
    // The indent lies outside the row's container, so the highlight, the click and the context
    // menu begin after it, while the tooltip covers the whole line.
    ui::Element line = ui::row(ui::Space(static_cast<float>(entry.depth) * kIndent, ui::Length::shrink()), std::move(row));
    return with_tooltip(std::move(line), r.name, ui::TooltipPosition::FollowCursor, p);
}

// Starts two steps deeper than its layer: under a layer at depth 1, which begins at 14 px, the
// line begins at (1 + 2) * 14 = 42 px.
ui::Element effect_line(const Input& in, std::uint32_t depth, EffectKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    // A kind past the table's end, 10 or more, is shown as a grey Stroke instead of being read out
    // of bounds.
    const StyleLine line = i < kStyleLines.size() ? kStyleLines[i] : StyleLine{"Stroke", ui::Color::rgb(0.5f, 0.5f, 0.5f)};
    return ui::row(ui::Space(static_cast<float>(depth + 2) * kIndent, ui::Length::shrink()),
                   text("▸", 8, in.palette.text_secondary),
                   text(std::string(line.label), in.metrics.panel_text_size, line.color))
        .spacing(2);
}

// What a line shows besides its row.
struct LineKey {
    std::uint32_t depth = 0;
    bool active = false;
    bool editing_mask = false;
    std::uint64_t thumbnail = 0;  // image handle ids; 0 for none
    // Kept apart from mask because a mask entry without a picture also has 0 there, yet draws a
    // cell where a row without a mask draws none.
    bool has_mask = false;
    std::uint64_t mask = 0;
    // Points to the label's text without owning it. The key stays in the cache between frames, so
    // that text must outlive the entry, as a string literal does.
    std::string_view adjustment;
    friend bool operator==(const LineKey&, const LineKey&) = default;
};

}  // namespace

class LineCache {
public:
    // row and key are the facts that line was built from; cached_line replaces the three together,
    // so a match on both means the line still holds.
    struct Entry {
        LayerInfo row;
        LineKey key;
        std::optional<ui::Element> line;
        // The frame that last asked for this line, whether it was reused or rebuilt.
        std::uint64_t seen = 0;
    };
    // The look shared by all the cached lines. It is checked once per frame instead of being
    // stored in each key.
    ThemePalette palette;
    Metrics metrics;
    std::uint64_t frame = 0;
    std::unordered_map<std::uint64_t, Entry> entries;
};

// view takes State by const reference but still updates the cache through this pointer. A State
// without a cache also works: each line is then built anew.
State make_state() { return State{std::make_shared<LineCache>()}; }

std::span<const std::string_view> blend_mode_labels() { return blend::kBlendModeLabels; }

std::string display_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    // count is in characters, while cut_at is a byte offset into out, so the cut cannot split a
    // multi-byte character.
    std::size_t count = 0, cut_at = std::string::npos;
    for (std::size_t i = 0; i < name.size();) {
        const auto seq = text::decode_utf8(name, i);
        // A length of 0 from the decoder is taken as one byte, which is copied as it is. Without
        // this the loop would not advance.
        const std::size_t len = seq.length == 0 ? 1 : seq.length;
        if (count == 25) cut_at = out.size();
        const char c = name[i];
        // Each break becomes its own space, so "\r\n" gives two, counted as two characters.
        if (len == 1 && (c == '\n' || c == '\r'))
            out.push_back(' ');
        else
            out.append(name.substr(i, len));
        ++count;
        i += len;
    }
    // With 26 characters cut_at is set but not used, and the name stays whole. With 27, out is cut
    // back to its first 25 and the ellipsis makes 26.
    if (count > 26) {
        out.resize(cut_at);
        out += "…";
    }
    return out;
}

namespace {

// Lists the metrics that tree_line reads. A further one used there must be compared here too, or
// cached lines keep their old look when it changes.
bool same_metrics(const Metrics& a, const Metrics& b) {
    return a.font == b.font && a.ui_text_size == b.ui_text_size && a.small_text_size == b.small_text_size &&
           a.panel_text_size == b.panel_text_size;
}

LineKey line_key(const Input& in, const layer_ui::LayerTreeEntry& entry) {
    const LayerInfo& r = in.rows[entry.row_index];
    LineKey k{entry.depth, r.id == in.active_layer_id, false, 0, false, 0, {}};
    // True for the active row alone, so switching mask editing on or off rebuilds one line and
    // leaves the others cached.
    k.editing_mask = k.active && in.editing_mask;
    if (in.thumbnails)
        if (const auto it = in.thumbnails->find(r.id); it != in.thumbnails->end()) k.thumbnail = it->second.image.id();
    if (in.mask_thumbnails)
        if (const auto it = in.mask_thumbnails->find(r.id); it != in.mask_thumbnails->end()) {
            k.has_mask = true;
            k.mask = it->second.image ? it->second.image->id() : 0;
        }
    if (r.has_adjustment) k.adjustment = adjustment_label(in, r.id);
    return k;
}

// The line of an entry: the one built for the same facts in an earlier
// frame, else a new one.
ui::Element cached_line(LineCache* cache, const Input& in, const layer_ui::LayerTreeEntry& entry) {
    if (!cache) return tree_line(in, entry);
    const LayerInfo& row = in.rows[entry.row_index];
    const LineKey key = line_key(in, entry);
    // Creates an empty entry for a row not met before; its missing line then forces the first
    // build.
    auto& slot = cache->entries[row.id];
    // Set on a hit as well, since view erases every entry that does not carry the current frame.
    slot.seen = cache->frame;
    if (!slot.line || !(slot.key == key) || !(slot.row == row)) {
        slot.line = tree_line(in, entry);
        slot.key = key;
        slot.row = row;
    }
    // Returns a copy, so the cache keeps its own element for the next frame.
    return *slot.line;
}

}  // namespace

ui::Element view(const State& state, const Input& in) {
    LineCache* cache = state.lines.get();
    if (cache) {
        // Advanced before any line is requested, so that this frame's marks differ from those of
        // earlier frames.
        ++cache->frame;
        // Palette and metrics are not part of LineKey, so a change of either must drop all the
        // lines before any is reused.
        if (!(cache->palette == in.palette) || !same_metrics(cache->metrics, in.metrics)) {
            cache->entries.clear();
            cache->palette = in.palette;
            cache->metrics = in.metrics;
        }
    }
    // Stays null when no row carries the active id; the header then shows its defaults and no
    // style lines are added.
    const LayerInfo* active = nullptr;
    for (const auto& r : in.rows)
        if (r.id == in.active_layer_id) {
            active = &r;
            break;
        }

    const auto entries = layer_ui::visible_rows(in.rows);
    std::vector<ui::Element> tree_lines;
    // Style lines go under the active row only, so 12 entries and 3 styles need room for 15 lines.
    tree_lines.reserve(entries.size() + in.active_styles.size());
    for (const auto& entry : entries) {
        tree_lines.push_back(cached_line(cache, in, entry));
        const LayerInfo& r = in.rows[entry.row_index];
        // Compares addresses, which works because both point into in.rows. The style lines are not
        // cached; they are rebuilt in each frame.
        if (active && &r == active && r.has_effects)
            for (const EffectKind kind : in.active_styles) tree_lines.push_back(effect_line(in, entry.depth, kind));
    }
    // Must come after the loop, which marks the lines in use. Rows that were deleted or are no
    // longer listed lose their entry here, so the cache does not outgrow the tree.
    if (cache) std::erase_if(cache->entries, [&](const auto& e) { return e.second.seen != cache->frame; });
    ui::Column tree(std::move(tree_lines));
    tree.spacing(1);

    // The closure gets its own copy of the record, because the widget runs it with a size of its
    // own and in is only borrowed for this call.
    ToolbarRecord record{in.active_layer_id, layer_ui::sibling_position(in.rows, in.active_layer_id), in.palette,
                         in.active_has_mask};
    ui::Element toolbar = ui::ShrinkResponsive([record](ui::Size size) { return action_toolbar(record, size); });

    // The tree alone among these children is set to fill the height, so it takes up the room left
    // by the header, the rules and the toolbar.
    ui::Column body;
    body.spacing(2).padding(4);
    body.push(header(in, active));
    body.push(ui::Rule::horizontal(1));
    // At least two rows stay in view; a lower pane scrolls as a whole.
    body.push(ui::scrollable(std::move(tree))
                  .width(ui::Length::fill())
                  .height(ui::Length::fill())
                  .min_height(2 * kLineHeight)
                  .bar_width(10)
                  .scroller_width(10)
                  .bar_margin(0));
    body.push(ui::Rule::horizontal(1));
    body.push(std::move(toolbar));
    return ui::container(std::move(body))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(panel_card_style(in.palette));
}

}  // namespace mesk::ordra_gui::panels::layers
