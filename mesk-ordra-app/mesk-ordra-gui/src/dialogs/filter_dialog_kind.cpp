#include "dialogs/filter_dialog_kind.hpp"

#include <mesk/support/log.hpp>

#include <array>
#include <utility>

namespace mesk::ordra_gui {

namespace {

struct KindNames {
    std::string_view display_name;
    std::string_view filter_id;
};

// In kind order.
constexpr std::array<KindNames, kFilterDialogKindCount> kKinds{{
    {"Box Blur", "box_blur"},
    {"Gaussian Blur", "gaussian_blur"},
    {"Motion Blur", "motion_blur"},
    // "sharpen" is a fixed kernel that reads no parameters; the form's
    // sliders set the amount and radius of "unsharp_mask".
    {"Unsharp Mask", "unsharp_mask"},
    {"Mosaic", "mosaic"},
    {"Pinch", "pinch"},
    {"Twirl", "twirl"},
    {"Oil Paint", "oil_paint"},
    {"Crystallize", "crystallize"},
    {"Levels", "levels"},
    {"Vibrance", "vibrance"},
    {"Exposure", "exposure"},
    {"Posterize", "posterize"},
    {"Threshold", "threshold"},
    {"Channel Mixer", "channel_mixer"},
    {"Black & White", "black_and_white"},
    {"Selective Color", "selective_color"},
    {"Gamma Correction", "gamma_correction"},
    {"Extract Channel", "extract_channel"},
    {"Gradient Map", "gradient_map"},
    {"Gamma-aware Gaussian Blur", "gaussian_blur_gamma"},
    {"Gamma-aware Box Blur", "box_blur_gamma"},
    {"Median Filter", "median_filter"},
    {"Dehaze", "dehaze"},
    {"Noise Pattern", "noise_pattern"},
}};

// The further ids the menus name forms by.
constexpr std::array<std::pair<std::string_view, FilterDialogKind>, 4> kAliases{{
    {"sharpen", FilterDialogKind::UnsharpMask},
    {"bw", FilterDialogKind::BlackAndWhite},
    {"gamma", FilterDialogKind::GammaCorrection},
    {"median", FilterDialogKind::MedianFilter},
}};

const KindNames* names_of(FilterDialogKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < kKinds.size() ? &kKinds[index] : nullptr;
}

}  // namespace

std::string_view display_name(FilterDialogKind kind) {
    const KindNames* names = names_of(kind);
    return names ? names->display_name : std::string_view{};
}

std::string_view filter_id(FilterDialogKind kind) {
    const KindNames* names = names_of(kind);
    return names ? names->filter_id : std::string_view{};
}

FilterDialogKind from_filter_id(std::string_view id) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i].filter_id == id) return static_cast<FilterDialogKind>(i);
    for (const auto& [alias, kind] : kAliases)
        if (alias == id) return kind;
    log::warn("mesk_ordra_gui::app", "Unknown filter_id: {}, defaulting to GaussianBlur", id);
    return FilterDialogKind::GaussianBlur;
}

}  // namespace mesk::ordra_gui
