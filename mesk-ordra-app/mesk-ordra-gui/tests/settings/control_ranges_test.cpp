// Each control's range, written once: the settings loader brings every
// stored number within it, and the handlers keep what they store within it.
#include "settings/settings_test_support.hpp"
#include "settings/control_ranges.hpp"
#include "test_support.hpp"

#include "messages/clone.hpp"
#include "messages/tool_settings.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

// A number of the tool settings that no control limits would come back from
// the loader as far out as it was written: every one must have its range.
TEST(ControlRanges, EveryToolNumberComesBackWithinItsControl) {
    for (const double far : {1e30, -1e30}) {
        nlohmann::json text = nlohmann::json::parse(default_settings_text());
        for (auto& [key, value] : text["tool_settings"].items())
            if (value.is_number_float()) value = far;
        auto read = AppSettings::from_json(text.dump());
        ASSERT_TRUE(read) << read.error();
        clamp_to_controls(*read);
        const nlohmann::json back = nlohmann::json::parse(read->to_pretty_json());
        for (const auto& [key, value] : back["tool_settings"].items())
            if (value.is_number_float()) EXPECT_LT(std::abs(value.get<double>()), 1e6) << key << " from " << far;
    }
}

TEST(ControlRanges, TheLoaderClampsToTheRangesTheControlsShow) {
    AppSettings s;
    s.tool_settings.clone_size = 1e9f;
    s.tool_settings.red_eye_tolerance = 0.9f;
    s.tool_settings.brush.density = 0.0f;
    s.tool_settings.brush.impasto_angle = -5.0f;
    clamp_to_controls(s);
    EXPECT_EQ(s.tool_settings.clone_size, controls::kSize.max);
    EXPECT_EQ(s.tool_settings.red_eye_tolerance, controls::kRedEyeTolerance.max);
    EXPECT_EQ(s.tool_settings.brush.density, controls::kBrushDensity.min);
    EXPECT_EQ(s.tool_settings.brush.impasto_angle, controls::kImpastoAngle.min);
    // The lookups the handlers use give the same rows.
    EXPECT_EQ(control_range(&ToolSettings::spot_size)->max, 500.0f);
    EXPECT_EQ(control_range(&mesk::brush_engine::BrushParams::flow)->max, 1.0f);
    EXPECT_EQ(control_range(&ToolSettings::text_size)->min, 4.0f);
}

// The handlers that clamp take the bounds from the table; NaN passes through
// for the loader to replace.
TEST(ControlRanges, SettersKeepTheirValuesWithinTheTable) {
    App app = boot();
    const ToolSettings& s = app.settings.tool_settings;
    struct Case {
        const char* label;
        mesk::ui::Msg message;
        std::function<float()> stored;
        float expected;
    };
    const Case cases[] = {
        {"SetCloneSize", msg::SetCloneSize{9000.0f}, [&] { return s.clone_size; }, 500.0f},
        {"SetCloneOpacity", msg::SetCloneOpacity{-2.0f}, [&] { return s.clone_opacity; }, 0.0f},
        {"SetRecolorSize", msg::SetRecolorSize{0.0f}, [&] { return s.recolor_size; }, 1.0f},
        {"SetSpotSize", msg::SetSpotSize{700.0f}, [&] { return s.spot_size; }, 500.0f},
        {"SetBrushTimeSizeEnd", msg::SetBrushTimeSizeEnd{9.0f}, [&] { return app.tool_state.brush.time_size_end; }, 3.0f},
        {"SetBrushFlow", msg::SetBrushFlow{2.0f}, [&] { return app.tool_state.brush.flow; }, 1.0f},
    };
    for (const Case& c : cases) {
        app.update(c.message);
        EXPECT_EQ(c.stored(), c.expected) << c.label;
    }
    app.update(msg::SetRecolorOpacity{std::nanf("")});
    EXPECT_TRUE(std::isnan(s.recolor_opacity));
}
