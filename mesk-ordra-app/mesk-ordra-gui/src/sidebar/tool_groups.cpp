/*
 * Holds the fixed tables that say which tools share a palette group and how each tool kind is
 * shown. The arrays feed the group list, which tool_group_of searches to turn a tool back into a
 * group index; the presentation table is read by kind alone and knows nothing of groups. Positions
 * carry meaning in both: callers work with group indices and tool positions, and a ToolKind's
 * number picks its row.
 */
#include "sidebar/tool_groups.hpp"

namespace mesk::ordra_gui::sidebar {

using protocol::Tool;
using protocol::ToolKind;

namespace {

using K = ToolKind;

// ToolGroup holds spans, not copies, so these arrays must live as long as the program, as
// constants at namespace scope do.
constexpr Tool kMove[] = {{K::Move}};
constexpr Tool kVectorSelect[] = {{K::VectorSelect}};
constexpr Tool kSelect[] = {{K::Select}};
// The first entry is what the group shows until another position is remembered, and the flyout
// lists the tools in this order.
constexpr Tool kLasso[] = {{K::Lasso}, {K::PolygonSelect}};
constexpr Tool kMagicWand[] = {{K::MagicWand}};
constexpr Tool kCrop[] = {{K::Crop}};
constexpr Tool kEyedropper[] = {{K::Eyedropper}};
constexpr Tool kBrush[] = {{K::Brush}};
constexpr Tool kPen[] = {{K::Pen}};
constexpr Tool kSpray[] = {{K::Spray}};
constexpr Tool kEraser[] = {{K::Eraser}};
constexpr Tool kRecolor[] = {{K::Recolor}};
constexpr Tool kFloodFill[] = {{K::FloodFill}};
constexpr Tool kGradient[] = {{K::Gradient}};
constexpr Tool kText[] = {{K::Text}};
constexpr Tool kLine[] = {{K::VectorLine}};
constexpr Tool kRect[] = {{K::VectorRect}};
constexpr Tool kCircle[] = {{K::VectorCircle}};
constexpr Tool kShapes[] = {{K::VectorArrow},  {K::VectorStar},     {K::VectorPolygon}, {K::VectorRhombus},
                            {K::VectorCylinder}, {K::VectorHeart}, {K::VectorBubble},  {K::VectorGear},
                            {K::VectorCross},  {K::VectorCrescent}, {K::VectorBolt},    {K::VectorArrow4}};
constexpr Tool kRetouch[] = {{K::CloneStamp}, {K::SpotRemoval}, {K::RedEyeRemoval}};
// Just shape index 0 is in the palette, so tool_group_of finds no group for a custom shape with
// index 3.
constexpr Tool kCustom[] = {{K::CustomShape, 0}};

struct Presentation {
    std::string_view label;
    std::string_view icon;
    std::string_view letter;
};

// Indexed by ToolKind. The letter is the key that picks the tool (the
// keyboard shortcut table's), so a tool no key picks shows none.
constexpr Presentation kPresentation[] = {
    {"Pen", "icons/pen.svg", "P"},
    {"Brush", "icons/brush.svg", "B"},
    {"Eraser", "icons/eraser.svg", "E"},
    {"Spray", "icons/spray.svg", ""},
    {"Recolor", "icons/recolor.svg", "R"},
    {"Flood Fill", "icons/bucket.svg", "F"},
    {"Eyedropper", "icons/eyedropper.svg", "I"},
    {"Line", "icons/line.svg", ""},
    {"Rectangle", "icons/vector_rect.svg", "U"},
    {"Circle", "icons/circle.svg", ""},
    {"Arrow", "icons/vector_arrow.svg", ""},
    {"Star", "icons/star.svg", ""},
    {"Polygon", "icons/vector_polygon.svg", ""},
    {"Rhombus", "icons/vector_rhombus.svg", ""},
    {"Cylinder", "icons/vector_cylinder.svg", ""},
    {"Heart", "icons/vector_heart.svg", ""},
    {"Speech Bubble", "icons/vector_bubble.svg", ""},
    {"Gear", "icons/vector_gear.svg", ""},
    {"Cross", "icons/vector_cross.svg", ""},
    {"Crescent", "icons/vector_crescent.svg", ""},
    {"Bolt", "icons/vector_bolt.svg", ""},
    {"4-Way Arrow", "icons/vector_arrow4.svg", ""},
    {"Vector Select", "icons/vector_select.svg", ""},
    {"Text", "icons/text.svg", "T"},
    {"Select", "icons/rect_select.svg", "M"},
    {"Magic Wand", "icons/magic_wand.svg", "W"},
    {"Lasso", "icons/lasso.svg", "L"},
    {"Polygon Select", "icons/lasso.svg", ""},
    {"Gradient", "icons/gradient.svg", "G"},
    {"Move", "icons/move.svg", "V"},
    {"Crop", "icons/crop.svg", "C"},
    {"Red-eye Removal", "icons/redeye.svg", ""},
    {"Spot Removal", "icons/spot.svg", ""},
    {"Smart Patch", "icons/patch.svg", ""},
    {"AI Object Removal", "icons/patch.svg", ""},
    {"Smart Select", "icons/smart_select.svg", ""},
    {"Vision Tools", "icons/smart_select.svg", ""},
    {"Clone Stamp", "icons/clone_stamp.svg", "S"},
    {"Custom Shape", "icons/star.svg", ""},
};
// Compares the count alone, taking CustomShape as the last kind: a new kind needs its row at the
// matching place, since swapped rows would still compile.
static_assert(std::size(kPresentation) == static_cast<std::size_t>(ToolKind::CustomShape) + 1);

// No bounds check: kind must be one of the enumerators up to CustomShape.
const Presentation& presentation(ToolKind kind) { return kPresentation[static_cast<std::size_t>(kind)]; }

}  // namespace

// Built on the first call and shared from then on. A row's place is its group index, so moving
// rows also moves what kFallbackToolGroup means (7 is Brush here) and what a remembered index
// points at. The array's size is fixed: leaving a row out would still compile and give a last
// group with no tools, which shown_tool can't handle.
const std::array<ToolGroup, kToolGroupCount>& tool_groups() {
    static const std::array<ToolGroup, kToolGroupCount> groups = {{
        {kMove, "Move"},
        {kVectorSelect, "Vector Select"},
        {kSelect, "Rectangle Select"},
        {kLasso, "Lasso"},
        {kMagicWand, "Magic Wand"},
        {kCrop, "Crop"},
        {kEyedropper, "Eyedropper"},
        {kBrush, "Brush"},
        {kPen, "Pen"},
        {kSpray, "Spray"},
        {kEraser, "Eraser"},
        {kRecolor, "Recolor"},
        {kFloodFill, "Flood Fill"},
        {kGradient, "Gradient"},
        {kText, "Text"},
        {kLine, "Vector Line"},
        {kRect, "Vector Rectangle"},
        {kCircle, "Vector Circle"},
        {kShapes, "Vector Shapes"},
        {kRetouch, "Retouch"},
        {kCustom, "Custom Shapes"},
    }};
    return groups;
}

std::optional<std::size_t> tool_group_of(const Tool& tool) {
    // Entries compare whole: a custom shape belongs to a group only with the
    // same shape index; every other tool carries index 0.
    const Tool key = tool.kind == ToolKind::CustomShape ? tool : Tool{tool.kind, 0};
    const auto& groups = tool_groups();
    // Each listed tool stands in one group only, so the first match is the sole one: PolygonSelect
    // gives 3 and VectorGear 18, while a kind listed in no array falls through.
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const Tool& t : groups[g].tools)
            if (t == key) return g;
    return std::nullopt;
}

std::string_view tool_label(ToolKind kind) { return presentation(kind).label; }
std::string_view tool_icon_path(ToolKind kind) { return presentation(kind).icon; }
std::string_view tool_hint_letter(ToolKind kind) { return presentation(kind).letter; }

}  // namespace mesk::ordra_gui::sidebar
