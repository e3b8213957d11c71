/*
 * Collects canvas timings and byte counters and turns them into one-line log reports.
 * begin_stroke() opens a measurement, the record functions add to it, and end_stroke() only marks
 * it as finished; the next record_gpu_prepare() writes the report. Overlay draws are gathered
 * separately, whether or not a stroke is running, and reported in windows of 120. All of it lives
 * in one record guarded by g_mutex, and the recording functions return before locking when
 * measuring is switched off.
 */
#include <mesk/ordra_canvas_core/perf.hpp>

#include <mesk/support/log.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace mesk::ordra_canvas_core::perf {
namespace {

struct CanvasPerf {
    bool measuring = false;
    // Set while a finished stroke waits for the next GPU prepare; measuring stays true until then,
    // so late samples still count.
    bool stroke_ended = false;
    std::uint64_t stroke_number = 0;
    // The transparent comparator lets record_duration() look up a string_view without building a
    // string first.
    std::map<std::string, std::vector<double>, std::less<>> samples;
    std::uint64_t dirty_bytes = 0;
    std::uint64_t uploaded_bytes = 0;
    std::uint64_t full_uploads = 0;
    std::uint64_t visible_updates = 0;
    std::optional<Instant> last_input_at;
    std::optional<Instant> last_prepare_at;
    std::vector<double> overlay_samples;
    std::optional<std::uint64_t> last_overlay_event;
    std::vector<double> view_rebuild_samples;
    // Index 0 counts canvas messages and index 1 dock messages, as the idle report prints them.
    std::uint64_t message_counts[2] = {0, 0};
    std::string last_report;
};

constexpr std::size_t kViewRebuildCap = 240;
constexpr std::size_t kOverlayWindow = 120;

// Guards everything reached through record(); hold it for as long as the returned reference is
// used.
std::mutex g_mutex;
CanvasPerf& record() {
    static CanvasPerf* p = new CanvasPerf();  // lives for the process
    return *p;
}

// -1 leaves the choice to the environment variable; 0 and 1 force measuring off or on.
std::atomic<int> g_forced{-1};

// Negative durations become 0. Whole seconds and the remainder are converted separately: 1.5 s is
// 1 s plus 500000000 ns, which gives 1500.0.
double to_ms(std::chrono::steady_clock::duration d) {
    if (d.count() < 0) return 0.0;
    auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
    return (static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9) * 1000.0;
}
double since_ms(Instant t) { return to_ms(std::chrono::steady_clock::now() - t); }

// Sticks at the maximum instead of wrapping, so an overflowing counter can't look small.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

struct Stats {
    double p50 = 0, p95 = 0, max = 0;
};
// Sorts the caller's vector in place, since the percentiles are read by index; an empty vector
// gives zeros.
Stats stats(std::vector<double>& v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[percentile_index(v.size(), 0.5)], v[percentile_index(v.size(), 0.95)], v.back()};
}

// Called with the mutex held.
void report_stroke(CanvasPerf& p) {
    if (!p.measuring) return;
    p.measuring = false;
    p.stroke_ended = false;
    std::string metrics;
    for (auto& [name, values] : p.samples) {
        if (values.empty()) continue;
        // Sorting a copy leaves the recorded samples in their order of arrival.
        std::vector<double> sorted = values;
        Stats s = stats(sorted);
        if (!metrics.empty()) metrics += ' ';
        metrics += fmt::format("{}[n={},p50={:.3f}ms,p95={:.3f}ms,max={:.3f}ms]", name, sorted.size(), s.p50, s.p95, s.max);
    }
    p.last_report = fmt::format("stroke={} {} counters[dirty={}B,uploaded={}B,full_uploads={},visible_updates={}]",
                                p.stroke_number, metrics, p.dirty_bytes, p.uploaded_bytes, p.full_uploads,
                                p.visible_updates);
    log::info(kLogTarget, "{}", p.last_report);
}

}  // namespace

// Upper-case ASCII is folded first, so "TRUE" and "Yes" count as on. Null and other text, such as
// "on" or " 1", count as off.
bool parse_enabled(const char* value) {
    if (!value) return false;
    std::string v(value);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v == "1" || v == "true" || v == "yes";
}

bool init_enabled() {
    // The environment is read once, on first use; later changes to the variable have no effect.
    static const bool on = parse_enabled(std::getenv("MESK_CANVAS_PERF"));
    return on;
}

bool is_enabled() {
    int f = g_forced.load(std::memory_order_relaxed);
    if (f >= 0) return f == 1;
    return init_enabled();
}

// Picks the nearest rank, with halves rounded up. For n = 120, q = 0.5 gives floor(59.5 + 0.5) =
// 60 and q = 0.95 gives floor(113.05 + 0.5) = 113. An empty set gives 0, so the caller must check
// for emptiness before indexing.
std::size_t percentile_index(std::size_t n, double q) {
    if (n == 0) return 0;
    double v = static_cast<double>(n - 1) * q;
    auto i = static_cast<std::size_t>(std::floor(v + 0.5));
    return std::min(i, n - 1);
}

// Starting again before the previous stroke was reported discards that stroke's samples.
void begin_stroke() {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    p.stroke_number += 1;
    p.measuring = true;
    p.samples.clear();
    p.dirty_bytes = p.uploaded_bytes = p.full_uploads = p.visible_updates = 0;
    p.last_input_at.reset();
    // Without this reset, the first prepare_interval would span the pause between two strokes.
    p.last_prepare_at.reset();
    p.stroke_ended = false;
}

void end_stroke() {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    if (p.measuring) p.stroke_ended = true;
}

void record_input_to_update(Instant input) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    if (!p.measuring) return;
    p.samples["input_to_update"].push_back(since_ms(input));
    p.last_input_at = input;
}

std::optional<Instant> last_input_instant() {
    if (!is_enabled()) return std::nullopt;
    std::lock_guard lock(g_mutex);
    return record().last_input_at;
}

void record_duration(std::string_view metric, std::chrono::steady_clock::duration d) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    if (!p.measuring) return;
    auto it = p.samples.find(metric);
    if (it == p.samples.end()) it = p.samples.emplace(std::string(metric), std::vector<double>{}).first;
    it->second.push_back(to_ms(d));
}

void record_dirty_rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    if (!p.measuring) return;
    std::uint64_t w = static_cast<std::uint64_t>(std::max<std::int64_t>(x1 - x0, 0));
    std::uint64_t h = static_cast<std::uint64_t>(std::max<std::int64_t>(y1 - y0, 0));
    // Four bytes per pixel, so a 64 by 32 rectangle counts 8192. The division tests for overflow
    // before multiplying, and h is checked first to avoid dividing by zero.
    std::uint64_t bytes = (h != 0 && w > UINT64_MAX / 4 / h) ? UINT64_MAX : w * h * 4;
    p.dirty_bytes = sat_add(p.dirty_bytes, bytes);
}

void record_upload(std::uint64_t bytes, bool full) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    if (!p.measuring) return;
    p.uploaded_bytes = sat_add(p.uploaded_bytes, bytes);
    if (full) p.full_uploads = sat_add(p.full_uploads, 1);
    p.visible_updates = sat_add(p.visible_updates, 1);
}

void record_gpu_prepare(std::optional<Instant> input) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    Instant now = std::chrono::steady_clock::now();
    // Stored even when no stroke is measured; the interval is only recorded once an earlier
    // prepare exists.
    std::optional<Instant> previous = std::exchange(p.last_prepare_at, now);
    if (previous && p.measuring) p.samples["prepare_interval"].push_back(to_ms(now - *previous));
    if (input && p.measuring) p.samples["input_to_gpu_prepare_proxy"].push_back(since_ms(*input));
    // Comes last so that the samples of this prepare are part of the report.
    if (p.stroke_ended) report_stroke(p);
}

void record_view_rebuild(std::chrono::steady_clock::duration d) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    // Rebuilds beyond the cap are dropped until an idle report empties the list, which bounds
    // memory when no overlay is drawn.
    if (p.view_rebuild_samples.size() < kViewRebuildCap) p.view_rebuild_samples.push_back(to_ms(d));
}

void record_overlay_draw(std::uint64_t event_number, Instant event_at) {
    if (!is_enabled()) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    // Redrawing for the same event would add ever longer delays for one cursor move, so only its
    // first draw counts.
    if (p.last_overlay_event == event_number) return;
    p.last_overlay_event = event_number;
    p.overlay_samples.push_back(since_ms(event_at));
    if (p.overlay_samples.size() < kOverlayWindow) return;
    std::vector<double> overlay = std::move(p.overlay_samples);
    std::vector<double> rebuild = std::move(p.view_rebuild_samples);
    // A moved-from vector has unspecified contents, so both are cleared explicitly before reuse.
    p.overlay_samples.clear();
    p.view_rebuild_samples.clear();
    Stats o = stats(overlay);
    Stats r = stats(rebuild);
    p.last_report = fmt::format(
        "idle_cursor draws={} event_to_overlay_draw[p50={:.3f}ms,p95={:.3f}ms,max={:.3f}ms] "
        "view_rebuild[n={},p50={:.3f}ms,p95={:.3f}ms,max={:.3f}ms] messages[canvas={},dock={}]",
        overlay.size(), o.p50, o.p95, o.max, rebuild.size(), r.p50, r.p95, r.max, p.message_counts[0],
        p.message_counts[1]);
    log::info(kLogTarget, "{}", p.last_report);
    p.message_counts[0] = p.message_counts[1] = 0;
}

// Kinds above 1 are ignored, which keeps the array index in range.
void count_message(unsigned kind) {
    if (!is_enabled() || kind > 1) return;
    std::lock_guard lock(g_mutex);
    auto& p = record();
    p.message_counts[kind] = sat_add(p.message_counts[kind], 1);
}

namespace testing {
// Replaces the whole record, so last_report() is empty until something new is reported.
void set_enabled(bool on) {
    g_forced.store(on ? 1 : 0);
    std::lock_guard lock(g_mutex);
    record() = CanvasPerf{};
}
std::string last_report() {
    std::lock_guard lock(g_mutex);
    return record().last_report;
}
}  // namespace testing

}  // namespace mesk::ordra_canvas_core::perf
