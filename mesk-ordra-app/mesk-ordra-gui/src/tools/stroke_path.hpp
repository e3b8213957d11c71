#pragma once
// Pointer smoothing for painting strokes: a moving-average stabilizer over
// the last few pointer positions, and a cubic path through the accepted
// points that emits evenly spaced dabs.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

struct PointStabilizer {
    std::size_t window = 1;
    std::deque<std::pair<float, float>> buffer;
    std::pair<float, float> last_raw{0, 0};
    std::pair<float, float> last_smoothed{0, 0};
    bool has_raw = false;
    bool has_smoothed = false;

    // Restarts with a window of min(samples, 64); the first point comes back unchanged.
    std::pair<float, float> reset(std::uint8_t samples, float x, float y);
    // The mean of the buffered positions after adding (x, y).
    std::pair<float, float> push(float x, float y);
    // The last raw point when the smoothed path stopped short of it; clears the buffer.
    std::optional<std::pair<float, float>> finish();
};

struct PathPoint {
    float x = 0;
    float y = 0;
    float pressure = 1;
};

struct StrokePathSmoother {
    std::optional<PathPoint> point;
    std::optional<std::pair<float, float>> tangent;

    // Starts a path at (x, y); nothing is stored for a non-finite point.
    static StrokePathSmoother begin(float x, float y, float pressure);
    // Points spaced `spacing` apart along a Hermite curve from the stored
    // point to (x, y); moves shorter than the spacing wait unless `force`.
    std::vector<PathPoint> interpolate_to(float x, float y, float pressure, float spacing, bool force);
};

}  // namespace mesk::ordra_gui
