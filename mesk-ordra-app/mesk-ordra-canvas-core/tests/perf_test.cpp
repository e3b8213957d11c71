/*
 * Checks the canvas performance counters through the text they report: how the switch is parsed,
 * which sample a percentile picks, and when a report appears. The counters keep their state
 * between calls outside any object, so the reporting tests switch them on, record samples, read
 * the last report and switch them off again for the next test. A stroke report comes with the GPU
 * prepare that follows end_stroke, the idle one with the 120th distinct overlay event.
 */
#include <mesk/ordra_canvas_core/perf.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_canvas_core;
using namespace std::chrono_literals;

namespace {

TEST(CanvasPerf, OnlyExactWordsSwitchTheCountersOn) {
    for (const char* on : {"1", "true", "TRUE", "Yes"}) EXPECT_TRUE(perf::parse_enabled(on)) << on;
    for (const char* off : {"on", " true", "2", ""}) EXPECT_FALSE(perf::parse_enabled(off)) << off;
    EXPECT_FALSE(perf::parse_enabled(nullptr));
}

TEST(CanvasPerf, PercentileIndexRoundsHalvesUp) {
    // The expected values fit p * (n - 1) rounded to the nearest index: 0.5 * 119 = 59.5 gives 60,
    // and 0.95 * 119 = 113.05 gives 113. With one sample the index has to be 0.
    EXPECT_EQ(perf::percentile_index(120, 0.5), 60u);
    EXPECT_EQ(perf::percentile_index(120, 0.95), 113u);
    EXPECT_EQ(perf::percentile_index(2, 0.5), 1u);
    EXPECT_EQ(perf::percentile_index(1, 0.95), 0u);
}

TEST(CanvasPerf, StrokeReportListsOnlyMetricsWithSamples) {
    perf::testing::set_enabled(true);
    perf::begin_stroke();
    perf::record_gpu_prepare(std::nullopt);  // first prepare of the stroke: no interval yet
    // 10 x 5 pixels at four bytes each make the 200 dirty bytes expected in the report.
    perf::record_dirty_rect(0, 0, 10, 5);
    perf::record_upload(200, false);
    // Both uploads count towards the bytes, 200 + 1000 = 1200, but just the one flagged true
    // counts as a full upload.
    perf::record_upload(1000, true);
    perf::record_duration("gpu_upload", 2ms);
    perf::end_stroke();
    perf::record_gpu_prepare(std::nullopt);  // reports the stroke
    std::string report = perf::testing::last_report();
    EXPECT_NE(report.find("stroke=1 "), std::string::npos) << report;
    EXPECT_NE(report.find("gpu_upload[n=1,p50=2.000ms,p95=2.000ms,max=2.000ms]"), std::string::npos) << report;
    EXPECT_NE(report.find("prepare_interval[n=1,"), std::string::npos) << report;
    EXPECT_EQ(report.find("input_to_gpu_prepare_proxy"), std::string::npos) << report;
    EXPECT_NE(report.find("counters[dirty=200B,uploaded=1200B,full_uploads=1,visible_updates=2]"), std::string::npos)
        << report;

    // After the report nothing more is measured until the next stroke.
    perf::record_upload(5, false);
    perf::record_gpu_prepare(std::nullopt);
    EXPECT_EQ(perf::testing::last_report(), report);
    perf::testing::set_enabled(false);
}

TEST(CanvasPerf, IdleCursorReportEvery120DistinctEvents) {
    perf::testing::set_enabled(true);
    auto t = std::chrono::steady_clock::now();
    perf::count_message(0);
    perf::count_message(1);
    perf::count_message(1);
    for (std::uint64_t e = 0; e < 119; ++e) {
        perf::record_overlay_draw(e, t);
        perf::record_overlay_draw(e, t);  // a redraw for the same event adds nothing
    }
    // Events 0 to 118 make 119 distinct ones, one short of a report, although 238 draws were
    // recorded.
    EXPECT_EQ(perf::testing::last_report(), "");
    perf::record_overlay_draw(119, t);
    std::string report = perf::testing::last_report();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(report.rfind("idle_cursor draws=120 ", 0), 0u) << report;
    EXPECT_NE(report.find("view_rebuild[n=0,p50=0.000ms,p95=0.000ms,max=0.000ms] messages[canvas=1,dock=2]"),
              std::string::npos)
        << report;
    perf::testing::set_enabled(false);
}

TEST(CanvasPerf, OffCostsNothingAndRecordsNothing) {
    perf::testing::set_enabled(false);
    perf::begin_stroke();
    perf::record_input_to_update(std::chrono::steady_clock::now());
    EXPECT_FALSE(perf::last_input_instant());
}

}  // namespace
