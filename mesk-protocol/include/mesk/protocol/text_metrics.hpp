#pragma once
// Where a text layer's lines sit in its font, for files that place text by
// its baselines: the first baseline lies `ascent` below the text's top, and
// each further line `line_height` below the one before.

namespace mesk::protocol {

struct TextMetrics {
    float ascent = 0.0f;
    float line_height = 0.0f;
    bool operator==(const TextMetrics&) const = default;
};

}  // namespace mesk::protocol
