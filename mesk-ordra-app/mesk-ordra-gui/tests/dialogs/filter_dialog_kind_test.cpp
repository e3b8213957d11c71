// FilterDialogKind: its names, the ids its forms run, and the lookup from the
// ids the menus carry.
#include "dialogs/filter_dialog_kind.hpp"
#include "dialogs/filter_row.hpp"

#include <mesk/filter/catalogue.hpp>
#include <mesk/filter/filter.hpp>
#include <mesk/support/log.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;

TEST(FilterDialogKind, EveryKindRoundTripsThroughItsId) {
    for (std::uint8_t n = 0; n < kFilterDialogKindCount; ++n) {
        const auto kind = static_cast<FilterDialogKind>(n);
        SCOPED_TRACE(std::string(display_name(kind)));
        EXPECT_FALSE(display_name(kind).empty());
        EXPECT_EQ(from_filter_id(filter_id(kind)), kind);
    }
    EXPECT_EQ(display_name(FilterDialogKind::BlackAndWhite), "Black & White");
    EXPECT_EQ(display_name(FilterDialogKind::GaussianBlurGamma), "Gamma-aware Gaussian Blur");
    EXPECT_EQ(filter_id(FilterDialogKind::NoisePattern), "noise_pattern");
    EXPECT_EQ(display_name(FilterDialogKind::None), "");
    EXPECT_EQ(filter_id(FilterDialogKind::None), "");
}

// The kinds are the filter rows' kind numbers: a row with a form whose
// number the byte does not cover, or a kind no row serves, fails here.
TEST(FilterDialogKind, TheKindsAreExactlyTheRowsWithAForm) {
    std::size_t forms = 0;
    for (const mesk::filter::FilterRow& row : mesk::filter::catalogue()) {
        if (row.form.kind < 0) continue;
        ++forms;
        const auto kind = static_cast<FilterDialogKind>(row.form.kind);
        EXPECT_EQ(filter_row(kind), &row) << row.id;
    }
    EXPECT_EQ(forms, kFilterDialogKindCount);
    EXPECT_EQ(static_cast<std::uint8_t>(FilterDialogKind::None), kFilterDialogKindCount);
    EXPECT_EQ(filter_row(FilterDialogKind::None), nullptr);
}

TEST(FilterDialogKind, AliasesPickTheirForms) {
    const mesk::log::Capture capture;
    EXPECT_EQ(from_filter_id("sharpen"), FilterDialogKind::UnsharpMask);
    EXPECT_EQ(from_filter_id("unsharp_mask"), FilterDialogKind::UnsharpMask);
    EXPECT_EQ(from_filter_id("bw"), FilterDialogKind::BlackAndWhite);
    EXPECT_EQ(from_filter_id("gamma"), FilterDialogKind::GammaCorrection);
    EXPECT_EQ(from_filter_id("median"), FilterDialogKind::MedianFilter);
    EXPECT_TRUE(capture.records().empty());
}

TEST(FilterDialogKind, UnknownIdGivesGaussianBlurWithOneWarning) {
    for (const std::string id : {"fft", "Box_Blur", "GAUSSIAN_BLUR", "", "box_blur ", "emboss"}) {
        SCOPED_TRACE(id);
        const mesk::log::Capture capture;
        EXPECT_EQ(from_filter_id(id), FilterDialogKind::GaussianBlur);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, mesk::log::Level::Warn);
        EXPECT_EQ(records[0].target, "mesk_ordra_gui::app");
        EXPECT_EQ(records[0].message, "Unknown filter_id: " + id + ", defaulting to GaussianBlur");
    }
}

// The Unsharp Mask form's sliders set amount and radius: the filter it runs
// must read them. ("sharpen" is a fixed kernel that would ignore both.)
TEST(FilterDialogKind, UnsharpMaskRunsTheFilterItsSlidersSet) {
    ASSERT_EQ(filter_id(FilterDialogKind::UnsharpMask), "unsharp_mask");
    const auto run = [](const nlohmann::json& params) {
        // A vertical edge: dark left half, light right half.
        mesk::PixelBytes px;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) px.insert(px.end(), {std::uint8_t(x < 6 ? 60 : 190), 100, 140, 255});
        bool dirty = false;
        const auto result = mesk::filter::apply_filter(mesk::filter::Image{px, 12, 6}, dirty,
                                                       filter_id(FilterDialogKind::UnsharpMask), params, std::nullopt);
        EXPECT_TRUE(result.has_value()) << result.error();
        return px;
    };
    const auto none = run({{"amount", 0.0}, {"radius", 2.0}});
    const auto strong = run({{"amount", 2.0}, {"radius", 2.0}});
    const auto wide = run({{"amount", 2.0}, {"radius", 4.0}});
    EXPECT_NE(none, strong);
    EXPECT_NE(strong, wide);
}
