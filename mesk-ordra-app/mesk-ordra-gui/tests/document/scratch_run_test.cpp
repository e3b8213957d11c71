// Work run on a copy of the document (a script) and taken back as one step.
#include "edited_mask.hpp"
#include "finish_work.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

// A script that makes another layer active ends the editing of the mask it
// was run on: the next stroke paints that layer, and no mask appears on it.
// A script that keeps the layer keeps the mask chosen.
TEST(ScratchRun, MaskEditingStaysOnlyOnTheLayerThatKeepsItsMask) {
    const struct {
        const char* script;
        bool editing_after;
    } rows[] = {
        {"layer Paint\nrect 0,0 10,10\n", false},
        {"rect 0,0 10,10\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        App app = app_editing_mask(40, 30);
        ASSERT_TRUE(app.active_tab().engine.editing_mask());
        finish_work(app, app.update(msg::SetScriptText{row.script}));
        finish_work(app, app.update(msg::RunScript{}));
        EXPECT_EQ(app.active_tab().engine.editing_mask(), row.editing_after);
    }
}

}  // namespace
