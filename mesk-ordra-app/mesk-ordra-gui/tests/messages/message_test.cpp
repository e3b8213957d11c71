// The message table: numbers and names, the decoder that turns the bare
// structs widgets and tasks carry into Message values, and the dispatch of
// every message to a handler.
#include "test_support.hpp"

#include "messages/message.hpp"

#include <mesk/support/log.hpp>

#include <map>
#include <set>

using namespace mesk::ordra_gui;
using test::boot;
namespace ui = mesk::ui;

namespace {

TEST(MessageTable, EveryNumberIsOneMessageWithItsOwnName) {
    std::map<std::uint32_t, std::string_view> by_number;
    std::set<std::string_view> names;
    for (const MessageInfo& info : message_table()) {
        EXPECT_TRUE(by_number.emplace(info.number, info.name).second) << info.name << " repeats " << info.number;
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        const Message message = info.make_default();
        EXPECT_EQ(message.number(), info.number);
        EXPECT_EQ(message.name(), info.name);
    }
    // 432 and 375 (the export's end, now a task's) are numbers no message uses.
    for (std::uint32_t n = 0; n <= 498; ++n) EXPECT_EQ(by_number.contains(n), n != 432 && n != 375) << n;
    EXPECT_EQ(by_number.rbegin()->first, 498u);
    EXPECT_EQ(by_number.at(0), "SelectTool");
    EXPECT_EQ(by_number.at(14), "CanvasPressed");
    EXPECT_EQ(by_number.at(291), "ShapeDragEnd");
    EXPECT_EQ(by_number.at(487), "ToggleSidebar");
    EXPECT_EQ(by_number.at(488), "PaletteHexInput");
    EXPECT_EQ(by_number.at(489), "ImageServerStatusChecked");
    EXPECT_EQ(by_number.at(492), "TaskFinished");
    EXPECT_EQ(by_number.at(493), "SliderReleased");
    EXPECT_EQ(by_number.at(495), "ViewerThumbnailsLoaded");
    EXPECT_EQ(by_number.at(496), "ViewerPreviewLoaded");
    EXPECT_EQ(by_number.at(498), "InlineTextKeyPressed");

    const Message undo(msg::Undo{});
    EXPECT_TRUE(undo.holds<msg::Undo>());
    EXPECT_FALSE(undo.holds<msg::Redo>());
    EXPECT_EQ(undo.get_if<msg::Redo>(), nullptr);
}

TEST(MessageTable, BareStructsDecodeToTheirMessage) {
    // Widgets, timers and tasks carry the bare struct; the decoder finds it.
    const auto zoom = decode_message(ui::Msg(msg::SetZoom{2.0f}));
    ASSERT_TRUE(zoom);
    ASSERT_TRUE(zoom->holds<msg::SetZoom>());
    EXPECT_FLOAT_EQ(zoom->get_if<msg::SetZoom>()->zoom, 2.0f);
    // A Message passes through, anything else is no message.
    EXPECT_TRUE(decode_message(ui::Msg(Message(msg::Redo{})))->holds<msg::Redo>());
    EXPECT_FALSE(decode_message(ui::Msg(42)));
    EXPECT_FALSE(decode_message(ui::Msg()));
}

TEST(MessageTable, OnlyFourMessagesChangeNothing) {
    std::set<std::uint32_t> nothing;
    for (const MessageInfo& info : message_table()) {
        EXPECT_EQ(info.make_default().changes_nothing(), info.changes_nothing);
        if (info.changes_nothing) nothing.insert(info.number);
    }
    EXPECT_EQ(nothing, (std::set<std::uint32_t>{25, 47, 433, 474}));
}

TEST(UpdateFrame, EveryMessageReachesAHandler) {
    App app = boot();
    mesk::log::Capture capture;
    for (const MessageInfo& info : message_table()) (void)app.update(info.make_default());
    for (const auto& r : capture.records()) {
        EXPECT_EQ(r.message.find("has no handler"), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find("message Undo "), std::string::npos);
        EXPECT_EQ(r.message.find("message CanvasWheelZoom "), std::string::npos);
    }
}

}  // namespace
