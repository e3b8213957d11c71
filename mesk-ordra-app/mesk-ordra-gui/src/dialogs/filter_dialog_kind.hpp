#pragma once
// The live filters that are applied through a parameter form with a preview.
// None (25) stands for no filter wherever an optional kind is kept in one byte.

#include <cstdint>
#include <string_view>

namespace mesk::ordra_gui {

enum class FilterDialogKind : std::uint8_t {
    BoxBlur = 0,
    GaussianBlur = 1,
    MotionBlur = 2,
    UnsharpMask = 3,
    Mosaic = 4,
    Pinch = 5,
    Twirl = 6,
    OilPaint = 7,
    Crystallize = 8,
    Levels = 9,
    Vibrance = 10,
    Exposure = 11,
    Posterize = 12,
    Threshold = 13,
    ChannelMixer = 14,
    BlackAndWhite = 15,
    SelectiveColor = 16,
    GammaCorrection = 17,
    ExtractChannel = 18,
    GradientMap = 19,
    GaussianBlurGamma = 20,
    BoxBlurGamma = 21,
    MedianFilter = 22,
    Dehaze = 23,
    NoisePattern = 24,
    None = 25,
};

inline constexpr std::uint8_t kFilterDialogKindCount = 25;

// The heading of the kind's form ("Unsharp Mask"); empty for None.
std::string_view display_name(FilterDialogKind kind);

// The catalogue id the kind's form runs ("box_blur"); empty for None.
// UnsharpMask runs "unsharp_mask", the filter that reads the form's amount
// and radius.
std::string_view filter_id(FilterDialogKind kind);

// The kind whose form serves a filter id, matched exactly. Besides each
// kind's own id it accepts "sharpen", "bw", "gamma" and "median", which the
// menus use. Any other id gives GaussianBlur, with a warning naming the id.
FilterDialogKind from_filter_id(std::string_view id);

}  // namespace mesk::ordra_gui
