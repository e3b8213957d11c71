#pragma once
// The Image Size dialog: width and height in pixels, resolution, resampling
// filter and the proportion lock. The fields are numbers: each keystroke is
// read as a number and the field is drawn again from it.

#include "dialogs/image_menu/state.hpp"
#include "dialogs/kit/frame.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui::dialogs::image_size {

struct Input : Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution = 72.0f;
    bool constrain = true;
    ResampleFilter resample = ResampleFilter::Bicubic;
    const std::optional<std::string>& error;
};

// The resolution as the field shows it: one decimal.
std::string resolution_text(float resolution);

ui::Element view(const Input& input);

}  // namespace mesk::ordra_gui::dialogs::image_size
