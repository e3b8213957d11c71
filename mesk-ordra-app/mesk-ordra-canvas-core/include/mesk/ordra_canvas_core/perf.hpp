#pragma once
// Opt-in canvas latency and upload counters, switched on by MESK_CANVAS_PERF
// ("1", "true" or "yes", any letter case). When off, every operation costs one
// check of a flag computed once per process. Reports go to the log at info
// level under the target "mesk_canvas_perf".

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mesk::ordra_canvas_core::perf {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::string_view kLogTarget = "mesk_canvas_perf";

// Whether a value of MESK_CANVAS_PERF switches the counters on.
bool parse_enabled(const char* value);
// Reads the environment once per process.
bool init_enabled();
bool is_enabled();

void begin_stroke();
void end_stroke();
void record_input_to_update(Instant input);
std::optional<Instant> last_input_instant();
void record_duration(std::string_view metric, std::chrono::steady_clock::duration d);
void record_dirty_rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
void record_upload(std::uint64_t bytes, bool full);
void record_gpu_prepare(std::optional<Instant> input);
void record_view_rebuild(std::chrono::steady_clock::duration d);
void record_overlay_draw(std::uint64_t event_number, Instant event_at);
void count_message(unsigned kind);

// The percentile index rule of the reports: N((n - 1) * q), halves up.
std::size_t percentile_index(std::size_t n, double q);

namespace testing {
// Forces the switch and empties the record (tests only).
void set_enabled(bool on);
// The last stroke or idle-cursor report text formatted, whether or not the
// log level showed it.
std::string last_report();
}  // namespace testing

}  // namespace mesk::ordra_canvas_core::perf
