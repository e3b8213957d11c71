/*
 * Builds the element trees of the Image-menu operation dialogs from the current
 * ImageMenuDialogState, which the views only read. Data goes one way: a view shows a state value,
 * and a change to its control comes back as a SetImageDialogField message that pairs a field index
 * with the new value. The helpers at the top make those messages and the shared controls. Each
 * view gathers its controls in a column and hands it to framed, which adds the error line and the
 * common dialog frame.
 */
#include "dialogs/image_menu/views.hpp"

#include "dialogs/image_menu/controls.hpp"
#include "dialogs/kit/kit.hpp"
#include "messages/image_dialogs.hpp"

#include <mesk/support/numeric.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text_input.hpp>

#include <algorithm>
#include <vector>

namespace mesk::ordra_gui::dialogs::image_menu {

namespace {

using Field = ImageDialogFieldIndex;

template <class V>
ui::Msg field(Field index, V value) {
    // The value keeps the type the caller gives it, so each caller settles the type first:
    // byte_choice casts to a byte, the whole-number sliders go through byte_of or count_of, and
    // the fractional ones pass the float on.
    return msg::SetImageDialogField{ImageDialogField{index, std::move(value)}};
}

// A choice list whose entry i sends the byte i to `index`.
template <std::size_t N>
ui::Element byte_choice(const std::array<std::string_view, N>& labels, std::size_t selected, Field index) {
    // Position and meaning are tied here: the third label sends 2, and the selected entry is the
    // enumerator's own number. Reordering a label array without its enum would therefore show and
    // send the wrong choice.
    return choice_list(labels, selected,
                       [index](std::size_t i) { return field(index, static_cast<std::uint8_t>(i)); });
}

template <class E>
std::size_t at(E e) {
    // Gives an enumerator's number as a list position, the inverse of the byte that byte_choice
    // sends.
    return static_cast<std::size_t>(e);
}

// Slider values of whole-number fields travel already cut to their type.
std::uint8_t byte_of(float v) { return saturating_cast<std::uint8_t>(v); }
// Sixteen bits are needed because the colour sliders go up to 256, one more than a byte can hold.
std::uint16_t count_of(float v) { return saturating_cast<std::uint16_t>(v); }

ui::Element framed(const char* title, ui::Column body, const ImageMenuDialogState& state, const Frame& frame) {
    // Pushed after the view's own controls, so the error stands last in the body, and before the
    // body is moved into the frame. With no error the column stays as it was.
    if (auto error = error_line(state.error, frame)) body.push(std::move(*error));
    return image_menu_dialog_frame(title, std::move(body), frame);
}

// The caller names the field, which lets two dialogs share this box while each sets its own flag.
ui::Element dither_box(bool on, Field index) {
    return ui::checkbox("Dither colors", on).on_toggle([index](bool b) { return field(index, b); });
}

// The shared body of Indexed Color and Reduce Colors. The three field indices must belong to the
// same dialog as the three values, or a control would show one setting and change another.
ui::Element colour_count_view(const char* title, PaletteMode palette, std::uint16_t count, bool dither,
                              Field palette_field, Field count_field, Field dither_field,
                              const ImageMenuDialogState& state, const Frame& frame) {
    ui::Column body = ui::column(label("Palette:", frame), byte_choice(kPaletteModeLabels, at(palette), palette_field),
                                 dialog_slider("Colors", static_cast<float>(count), {2.0f, 256.0f}, 1.0f, "", 0, frame,
                                               [count_field](float v) { return field(count_field, count_of(v)); }),
                                 dither_box(dither, dither_field));
    return framed(title, std::move(body).spacing(8.0f), state, frame);
}

}  // namespace

ui::Element trim_view(const ImageMenuDialogState& s, const Frame& frame) {
    ui::Row edges;
    edges.spacing(10.0f);
    for (std::size_t i = 0; i < kTrimEdgeLabels.size(); ++i)
        edges.push(ui::checkbox(std::string(kTrimEdgeLabels[i]), s.trim_edges[i]).on_toggle([i](bool on) {
            // One field index serves all the edges, so the value carries the edge number along
            // with its new state. The number is captured by value because the callback runs after
            // the loop has ended.
            return field(Field::TrimEdge, TrimEdgeValue{i, on});
        }));
    ui::Column body =
        ui::column(label("Based on:", frame), byte_choice(kTrimBasisLabels, at(s.trim_based_on), Field::TrimBasedOn),
                   label("Sample corner:", frame),
                   byte_choice(kTrimCornerLabels, at(s.trim_sample_corner), Field::TrimSampleCorner),
                   label("Trim edges:", frame), std::move(edges));
    return framed("Trim", std::move(body).spacing(8.0f), s, frame);
}

ui::Element apply_image_view(const ImageMenuDialogState& s, std::span<const SourceLayerChoice> sources,
                             const Frame& frame) {
    std::vector<std::string> names;
    std::vector<std::uint64_t> ids;
    // Stays empty when the stored source is not among the layers offered, and the list then gets
    // no selection.
    std::optional<std::size_t> chosen;
    for (const SourceLayerChoice& source : sources) {
        // The size is read before the name is added, so it is the position this name is about to
        // take. With ids 7, 9, 4 and a stored source of 9, the second pass finds one name and
        // chosen becomes 1. The first match is kept.
        if (s.apply_image_source == source.id && !chosen) chosen = names.size();
        names.push_back(source.name);
        ids.push_back(source.id);
    }
    // The callback owns the ids, since it is called after this function has returned. They were
    // filled in step with the names, so position i finds the right layer: picking entry 1 of ids
    // 7, 9, 4 sends 9, not 1.
    ui::Element source_list = ui::PickList(std::move(names), chosen, [ids = std::move(ids)](std::size_t i) {
        return field(Field::ApplyImageSource, static_cast<std::size_t>(ids.at(i)));
    });
    ui::Element choices =
        ui::row(ui::column(label("Channel:", frame),
                           byte_choice(kApplyImageChannelLabels, at(s.apply_image_channel), Field::ApplyImageChannel))
                    .spacing(4.0f),
                ui::column(label("Blend:", frame),
                           byte_choice(kApplyImageBlendLabels, at(s.apply_image_blend), Field::ApplyImageBlend))
                    .spacing(4.0f))
            .spacing(12.0f);
    // Opacity is sent as a fraction from 0 to 1, uncut, because a whole number would lose every
    // step of 0.01 between the ends.
    ui::Column body = ui::column(label("Source layer:", frame), std::move(source_list), std::move(choices),
                                 dialog_slider("Opacity", s.apply_image_opacity, {0.0f, 1.0f}, 0.01f, "%", 0, frame,
                                               [](float v) { return field(Field::ApplyImageOpacity, v); }),
                                 ui::checkbox("Invert source", s.apply_image_invert).on_toggle([](bool on) {
                                     return field(Field::ApplyImageInvert, on);
                                 }));
    return framed("Apply Image", std::move(body).spacing(8.0f), s, frame);
}

ui::Element bitmap_mode_view(const ImageMenuDialogState& s, const Frame& frame) {
    // The slider's range is exactly that of a byte, so byte_of drops no reachable whole value.
    ui::Column body =
        ui::column(label("Luminance threshold:", frame),
                   dialog_slider("Threshold", static_cast<float>(s.bitmap_threshold), {0.0f, 255.0f}, 1.0f, "", 0,
                                 frame, [](float v) { return field(Field::BitmapThreshold, byte_of(v)); }));
    return framed("Bitmap Mode", std::move(body).spacing(8.0f), s, frame);
}

ui::Element indexed_color_view(const ImageMenuDialogState& s, const Frame& frame) {
    return colour_count_view("Indexed Color", s.indexed_palette, s.indexed_colors, s.indexed_dither, Field::IndexedPalette,
                             Field::IndexedColors, Field::IndexedDither, s, frame);
}

ui::Element reduce_colors_view(const ImageMenuDialogState& s, const Frame& frame) {
    return colour_count_view("Reduce Colors", s.reduce_colors_palette, s.reduce_colors_count, s.reduce_colors_dither,
                             Field::ReduceColorsPalette, Field::ReduceColorsCount, Field::ReduceColorsDither, s, frame);
}

ui::Element wavelet_view(const ImageMenuDialogState& s, const Frame& frame) {
    // Scales is a whole number and goes out as a byte, while the strength keeps its fraction as a
    // float.
    ui::Column body =
        ui::column(label("Operation:", frame),
                   byte_choice(kWaveletOperationLabels, at(s.wavelet_operation), Field::WaveletOperation),
                   dialog_slider("Scales", static_cast<float>(s.wavelet_scales), {1.0f, 10.0f}, 1.0f, "", 0, frame,
                                 [](float v) { return field(Field::WaveletScales, byte_of(v)); }),
                   dialog_slider("Denoise strength", s.wavelet_strength, {0.0f, 1.0f}, 0.01f, "", 2, frame,
                                 [](float v) { return field(Field::WaveletStrength, v); }));
    return framed("Wavelet", std::move(body).spacing(8.0f), s, frame);
}

ui::Element vectorize_bitmap_view(const ImageMenuDialogState& s, const Frame& frame) {
    // The three sliders send three types: a byte for the threshold, a float for the smoothing with
    // its 0.1 steps, and a 32-bit count for the speckle size.
    ui::Column body = ui::column(
        label("Tracing mode:", frame),
        byte_choice(kTracingModeLabels, at(s.vectorize_tracing_mode), Field::VectorizeTracingMode),
        dialog_slider("Threshold", static_cast<float>(s.vectorize_threshold), {0.0f, 255.0f}, 1.0f, "", 0, frame,
                      [](float v) { return field(Field::VectorizeThreshold, byte_of(v)); }),
        dialog_slider("Smoothing", s.vectorize_smoothing, {0.0f, 10.0f}, 0.1f, " px", 1, frame,
                      [](float v) { return field(Field::VectorizeSmoothing, v); }),
        dialog_slider("Suppress speckles", static_cast<float>(s.vectorize_speckle_size), {0.0f, 64.0f}, 1.0f, " px", 0,
                      frame,
                      [](float v) { return field(Field::VectorizeSpeckleSize, saturating_cast<std::uint32_t>(v)); }));
    return framed("Vectorize Bitmap", std::move(body).spacing(8.0f), s, frame);
}

ui::Element variables_view(const ImageMenuDialogState& s, const Frame& frame) {
    // Each input event sends the field's whole text, not just the typed part. The index is
    // captured by value because the callback outlives this call.
    const auto text_field = [](const char* placeholder, const std::string& value, Field index) {
        return ui::text_input(placeholder, value).on_input([index](std::string text) {
            return field(index, std::move(text));
        });
    };
    ui::Element source_row =
        ui::row(byte_choice(kVariablesDataSourceLabels, at(s.variables_data_source), Field::VariablesDataSource),
                ui::checkbox("First row contains field names", s.variables_header_row).on_toggle([](bool on) {
                    return field(Field::VariablesHeaderRow, on);
                }))
            .spacing(12.0f)
            .align_y(ui::Alignment::Center);
    ui::Column body = ui::column(
        label("Variable:", frame), text_field("Variable name", s.variables_name, Field::VariablesName),
        label("Driven property:", frame), text_field("Layer property", s.variables_property, Field::VariablesProperty),
        label("Data source:", frame), text_field("Data file path", s.variables_data_path, Field::VariablesDataPath),
        std::move(source_row));
    return framed("Variables", std::move(body).spacing(7.0f), s, frame);
}

}  // namespace mesk::ordra_gui::dialogs::image_menu
