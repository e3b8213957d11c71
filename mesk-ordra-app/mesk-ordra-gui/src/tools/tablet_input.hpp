#pragma once
// The pen state shared with the pen input code: position, pressure and
// contact, behind a mutex.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace mesk::ordra_gui {

struct TabletInput {
    std::optional<std::pair<float, float>> position;  // window coordinates
    std::optional<std::pair<float, float>> view_size;
    float pressure = 1.0f;
    bool contact = false;
    std::uint8_t pressure_state = 0;  // 2 after a pressure event, 0 after a lift
    std::uint32_t sample_flags = 0;   // reset by a pressure event

    // The pen's pressure when it reports a reading, else 1.
    float current_pressure() const {
        return (position || contact) ? std::clamp(pressure, 0.0f, 1.0f) : 1.0f;
    }
};

struct SharedTabletInput {
    std::mutex mutex;
    TabletInput state;

    // The pen's pressure under the lock.
    float pressure() {
        std::lock_guard lock(mutex);
        return state.current_pressure();
    }
};

}  // namespace mesk::ordra_gui
