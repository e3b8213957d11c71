// Tool choice: the tool palette, its groups and the single-letter keys.
#include "handlers.hpp"

#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::handlers {


using engine_api::Tool;
using engine_api::ToolKind;

namespace {

// The tool palette's groups, in order.
const std::vector<std::vector<Tool>>& tool_groups() {
    using K = ToolKind;
    // A group's position in this table is its identity: active_tool_group, tool_flyout and the
    // slots of group_tool_choice all use it, so reordering the groups changes what stored indexes
    // mean.
    static const std::vector<std::vector<Tool>> groups = {
        {{K::Move}},
        {{K::VectorSelect}},
        {{K::Select}},
        {{K::Lasso}, {K::PolygonSelect}},
        {{K::MagicWand}},
        {{K::Crop}},
        {{K::Eyedropper}},
        {{K::Brush}},
        {{K::Pen}},
        {{K::Spray}},
        {{K::Eraser}},
        {{K::Recolor}},
        {{K::FloodFill}},
        {{K::Gradient}},
        {{K::Text}},
        {{K::VectorLine}},
        {{K::VectorRect}},
        {{K::VectorCircle}},
        {{K::VectorArrow}, {K::VectorStar}, {K::VectorPolygon}, {K::VectorRhombus}, {K::VectorCylinder},
         {K::VectorHeart}, {K::VectorBubble}, {K::VectorGear}, {K::VectorCross}, {K::VectorCrescent}, {K::VectorBolt},
         {K::VectorArrow4}},
        {{K::CloneStamp}, {K::SpotRemoval}, {K::RedEyeRemoval}},
        {Tool::custom(0)},
    };
    return groups;
}

// Compares kinds only, so tools that differ in their other data share a group. A kind missing from
// the table, such as SmartPatch, gives nothing, and SelectTool then leaves the group fields
// unchanged.
std::optional<std::size_t> tool_group_of(const Tool& tool) {
    const auto& groups = tool_groups();
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const Tool& t : groups[g])
            if (t.kind == tool.kind) return g;
    return std::nullopt;
}

// Ends what the old tool left open before `next` takes over.
void leave_tool(App& app, const Tool& next) {
    if (app.tool_state.tool.kind == ToolKind::CloneStamp && next.kind != ToolKind::CloneStamp) {
        // The clone stroke is cancelled before the engine is given the next tool.
        if (!app.documents.empty()) app.active_tab().document.cancel_clone_stroke();
        app.tool_state.stroke_active = false;
    }
    app.tool_state.tool = next;
    if (!app.documents.empty()) app.active_tab().document.set_active_tool(next);
}

}  // namespace

ui::Task tools(App& app, msg::SelectTool& m) {
    log::info(kAppLogTarget, "Tool selected: {}", engine_api::tool_name(m.tool));
    leave_tool(app, m.tool);
    if (auto g = tool_group_of(m.tool)) {
        app.active_tool_group = *g;
        const auto& list = tool_groups()[*g];
        // Here whole tools are compared, not just kinds. The remembered position is what
        // SelectToolGroup restores later.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == m.tool && *g < app.group_tool_choice.size()) app.group_tool_choice[*g] = i;
    }
    return app.finish_update();
}

ui::Task tools(App& app, msg::ToolShortcut& m) {
    // Letter keys belong to the text while the Text tool is current.
    if (app.tool_state.tool.kind == ToolKind::Text) return app.finish_update();
    // Going through SelectTool keeps the active group and its remembered choice in step with the
    // key.
    return app.update(Message(msg::SelectTool{m.tool}));
}

ui::Task tools(App& app, msg::SelectToolGroup& m) {
    // The old group is kept because the flyout below reacts only to a repeated press on the same
    // group.
    const std::size_t previous = std::exchange(app.active_tool_group, m.group);
    const auto& groups = tool_groups();
    Tool tool = m.tool;
    if (m.group < groups.size()) {
        const auto& list = groups[m.group];
        const std::size_t pos = m.group < app.group_tool_choice.size() ? app.group_tool_choice[m.group] : 0;
        // The group's remembered choice wins over the tool in the message: choice 1 in the Lasso
        // group gives PolygonSelect. The message's tool is used only when the group index lies
        // outside the table.
        tool = pos < list.size() ? list[pos] : Tool{ToolKind::Brush};
    }
    leave_tool(app, tool);
    // The first press on a group only selects its tool; the next one opens the flyout and another
    // closes it.
    if (m.group < groups.size() && m.group == previous && groups[m.group].size() >= 2)
        app.tool_flyout = app.tool_flyout == m.group ? std::nullopt : std::optional(m.group);
    return app.finish_update();
}

ui::Task tools(App& app, msg::ToggleToolFlyout& m) {
    const auto& groups = tool_groups();
    if (m.group >= groups.size() || groups[m.group].size() < 2) return app.finish_update();
    // The group becomes active here, but the current tool stays as it is.
    app.active_tool_group = m.group;
    app.tool_flyout = app.tool_flyout == m.group ? std::nullopt : std::optional(m.group);
    return app.finish_update();
}

ui::Task handle(App& app, group::ToolChoice& m) {
    return std::visit([&](auto& message) { return tools(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
