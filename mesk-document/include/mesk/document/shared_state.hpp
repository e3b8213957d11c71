#pragma once
// Document state that history commands restore but cannot reach through the
// layer list. The document and the commands that need a record hold it
// jointly; the document publishes its own values before a history step and
// copies them back after it. Each record has its own lock, held only for one
// copy in or out.

#include "mesk/document/color_mode.hpp"
#include "mesk/document/rect.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mesk::document {

using Palette = std::vector<std::array<std::uint8_t, 3>>;

// The selection, active index, canvas size and resolution as a history step
// sees them.
struct SelectionSnapshot {
    std::optional<std::vector<std::uint8_t>> selection_mask;
    std::size_t active_index = 0;
    std::optional<Rect> selection_bounds;  // as the document keeps them
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution_ppi = 72.0f;
    bool selection_active = false;
    bool operator==(const SelectionSnapshot&) const = default;
};

// The colour mode, channel depth and palette: put back by the undo and redo
// of a colour-mode conversion, so that the document never claims a mode its
// pixels are not in.
struct ColorModeSnapshot {
    Palette palette;
    BitsPerChannel bits_per_channel = BitsPerChannel::Eight;
    ColorMode color_mode = ColorMode::Rgb;
    bool operator==(const ColorModeSnapshot&) const = default;
};

// A value behind its own mutex; copies go in and out whole.
template <typename T>
class Locked {
public:
    Locked() = default;
    explicit Locked(T value) : value_(std::move(value)) {}
    T load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(T value) {
        T old;
        {
            std::lock_guard lock(mutex_);
            std::swap(old, value_);
            value_ = std::move(value);
        }
        // The previous value is freed here, outside the lock.
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

using SharedSelectionState = Locked<SelectionSnapshot>;
using SharedActiveLayer = Locked<std::optional<std::uint64_t>>;  // the layer to select after a step
using SharedColorModeState = Locked<ColorModeSnapshot>;

using SharedSelectionHandle = std::shared_ptr<SharedSelectionState>;
using SharedActiveLayerHandle = std::shared_ptr<SharedActiveLayer>;
using SharedColorModeHandle = std::shared_ptr<SharedColorModeState>;

}  // namespace mesk::document
