// Choosing tools: a tool with a size of its own lends it to the live brush
// size, and the painting tools get their own size back afterwards.
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
using mesk::protocol::Tool;
using mesk::protocol::ToolKind;

namespace {

TEST(ToolChoice, ToolsWithTheirOwnSizeGiveTheBrushSizeBack) {
    App app = test::boot();
    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    app.update(msg::SetToolSize{12.0f});
    app.settings.tool_settings.clone_size = 40.0f;
    app.settings.tool_settings.red_eye_size = 30.0f;
    for (const ToolKind own : {ToolKind::CloneStamp, ToolKind::RedEyeRemoval}) {
        app.update(msg::SelectTool{Tool{own}});
        EXPECT_EQ(app.tool_state.brush.size, own == ToolKind::CloneStamp ? 40.0f : 30.0f);
        EXPECT_EQ(app.settings.tool_settings.brush.size, 12.0f);  // what is saved keeps the brush's size
    }
    // Through the group buttons as through the tool itself.
    app.update(msg::SelectToolGroup{Tool{ToolKind::Brush}, 7});
    EXPECT_EQ(app.tool_state.tool.kind, ToolKind::Brush);
    EXPECT_EQ(app.tool_state.brush.size, 12.0f);
    app.update(msg::SelectTool{Tool{ToolKind::CloneStamp}});
    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    EXPECT_EQ(app.tool_state.brush.size, 12.0f);
    EXPECT_EQ(app.settings.tool_settings.brush.size, 12.0f);
    EXPECT_EQ(app.settings.tool_settings.clone_size, 40.0f);
}

}  // namespace
