/*
 * Tests the multi-line text editor by sending clicks, keys and input method events through a
 * Harness and checking the resulting content. The widget publishes each edit as an action wrapped
 * in an Edit message; Editor::pump applies these to the content and rebuilds the view, so an input
 * has no effect on the text until it is pumped. The last test skips the Editor fixture and checks
 * rendered pixels instead.
 */
#include "harness.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/text_editor.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mesk::ui;
using mesk::ui::test::ctrl;
using mesk::ui::test::Harness;
using mesk::ui::test::shift;

namespace {

struct Edit {
    EditorAction action;
};
struct RunScript {};

// Stands in for an application that owns the content. The key, type and focus helpers pump by
// themselves; after calling h directly, a test must call pump before it looks at the text.
struct Editor {
    Harness h{{400, 300}};
    TextEditorContent content;
    // Read only in rebuild, so a test that sets it must rebuild before sending keys.
    bool custom_binding = false;

    explicit Editor(std::string text) : content(std::move(text)) { rebuild(); }
    void rebuild() {
        auto e = text_editor(content).on_action([](EditorAction a) { return Edit{std::move(a)}; }).height(Length::fixed(200));
        if (custom_binding)
            e = std::move(e).key_binding([](const KeyPress& p) -> std::optional<Binding> {
                // Only Ctrl+Enter is replaced; other presses fall through to the default bindings,
                // so plain Enter still inserts a newline.
                if (p.key.is(NamedKey::Enter) && p.modifiers.control()) return Binding::custom(RunScript{});
                return Binding::from_key_press(p);
            });
        h.build(column(std::move(e)));
    }
    // Applies the published actions as an application's update would.
    std::vector<Msg> pump() {
        // Messages other than Edit are handed back in order. The key, type and focus helpers drop
        // this result, so a test that wants such a message calls h and then pump itself.
        std::vector<Msg> other;
        for (auto& m : h.messages) {
            if (auto* e = m.as<Edit>()) content.perform(e->action);
            else other.push_back(m);
        }
        h.messages.clear();
        rebuild();
        return other;
    }
    void focus() {
        h.click(200, 250 - 100);  // below the last line: the end of the text
        pump();
    }
    void key(NamedKey k, Modifiers m = {}) {
        h.key(k, m);
        pump();
    }
    void type(const std::string& s) {
        h.type(s);
        pump();
    }
};

TEST(TextEditor, TypingEnterAndVerticalMotionKeepTheColumn) {
    Editor e("");
    e.focus();
    e.type("abcdef");
    e.key(NamedKey::Enter);
    e.type("xy");
    e.key(NamedKey::Enter);
    e.type("12345");
    EXPECT_EQ(e.content.text(), "abcdef\nxy\n12345");
    EXPECT_EQ(e.content.cursor_position(), (std::pair<std::size_t, std::size_t>{2, 5}));
    e.key(NamedKey::ArrowUp);  // the short line clamps the column
    EXPECT_EQ(e.content.cursor_position(), (std::pair<std::size_t, std::size_t>{1, 2}));
    // The clamped column carries on: from column 5 the cursor went to 2 on "xy", and it stays at 2
    // here rather than returning to 5, so "!" lands after "ab".
    e.key(NamedKey::ArrowUp);
    e.type("!");
    EXPECT_EQ(e.content.text(), "ab!cdef\nxy\n12345");
    // Ctrl+End moves to the end of the whole text, so the word deletion takes "12345" and leaves
    // the newline before it.
    e.key(NamedKey::End, ctrl());
    e.key(NamedKey::Backspace, ctrl());
    EXPECT_EQ(e.content.text(), "ab!cdef\nxy\n");
}

TEST(TextEditor, SelectionAndClipboardKeys) {
    Editor e("one two\nthree");
    e.focus();
    // Home stops at the start of the current line, the last one, so the two shifted steps select
    // "th" of "three".
    e.key(NamedKey::Home);
    e.key(NamedKey::ArrowRight, shift());
    e.key(NamedKey::ArrowRight, shift());
    EXPECT_EQ(e.content.selection(), "th");
    e.h.chord("x", ctrl());
    e.pump();
    EXPECT_EQ(e.h.clipboard.read(), "th");
    EXPECT_EQ(e.content.text(), "one two\nree");
    // With Ctrl, Home goes to the start of the whole text, so the paste lands before "one".
    e.key(NamedKey::Home, ctrl());
    e.h.chord("v", ctrl());
    e.pump();
    EXPECT_EQ(e.content.text(), "thone two\nree");
    e.h.chord("a", ctrl());
    e.pump();
    EXPECT_EQ(e.content.selection(), "thone two\nree");
    // Everything is still selected, so the committed text replaces it all.
    e.h.send(input_method::Commit{"ü"});
    e.pump();
    EXPECT_EQ(e.content.text(), "ü");
}

TEST(TextEditor, CustomKeyBindingSendsItsOwnMessage) {
    Editor e("print 1");
    e.custom_binding = true;
    e.rebuild();
    e.focus();
    // Sent through h because Editor::key would pump and throw the RunScript message away.
    e.h.key(NamedKey::Enter, ctrl());
    auto other = e.pump();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0].as<RunScript>(), nullptr);
    EXPECT_EQ(e.content.text(), "print 1");  // no newline inserted
    e.key(NamedKey::Enter);
    EXPECT_EQ(e.content.text(), "print 1\n");
}

TEST(TextEditor, ClickPlacesTheCursorOnTheLineUnderThePointer) {
    Editor e("first\nsecond\nthird");
    // Font size 16 times line height 1.3 gives 20.8 per line. With 5 above the text, the second
    // line spans 25.8 to 46.6, and the click at 36.2 hits its middle.
    float lh = 16 * 1.3f;
    e.h.click(6, 5 + lh * 1.5f);  // second line, left edge
    e.pump();
    EXPECT_EQ(e.content.cursor_position(), (std::pair<std::size_t, std::size_t>{1, 0}));
    e.type("X");
    EXPECT_EQ(e.content.text(), "first\nXsecond\nthird");
    e.key(NamedKey::Escape);
    e.type("Y");  // unfocused: ignored
    EXPECT_EQ(e.content.text(), "first\nXsecond\nthird");
}

// Counts pixels close to a pure colour.
std::size_t pixels_near(const RgbaImage& img, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::size_t n = 0;
    for (std::uint32_t y = 0; y < img.height; ++y)
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const auto p = img.at(x, y);
            // Each channel must differ by less than 60, so for a target of 255 values from 196 up
            // count. This takes in slightly blended glyph edges but not the faint ones.
            if (std::abs(p[0] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[2] - b) < 60) ++n;
        }
    return n;
}

TEST(TextEditor, PlaceholderShowsOnlyWhileTheContentIsEmpty) {
    // Placeholder in red, text in green, on black: the frame tells which is drawn.
    auto style = [](TextInputStatus) {
        TextInputStyle s;
        s.background = Color::Black;
        s.border = Border{Color::Black, 0, Radius(0)};
        s.placeholder = Color::rgb(1, 0, 0);
        s.value = Color::rgb(0, 1, 0);
        return s;
    };
    Harness h{{300, 120}};
    TextEditorContent content;
    // Rebuilds from the current content before rendering, so each call shows the latest change.
    auto frame = [&] {
        h.build(column(text_editor(content)
                           .placeholder("Write here...\nsecond hint line")
                           .on_action([](EditorAction a) { return Edit{std::move(a)}; })
                           .style(style)
                           .height(Length::fixed(100))));
        return render_to_image(h.ui, 1, Cursor::unavailable(), Color::Black);
    };
    RgbaImage empty = frame();
    EXPECT_GT(pixels_near(empty, 255, 0, 0), 20u);
    EXPECT_EQ(pixels_near(empty, 0, 255, 0), 0u);
    // Both placeholder lines are drawn: red on the second line too.
    std::size_t second_line = 0;
    // By the line measure of the click test, the first line ends at 25.8, so red from row 28 on
    // belongs to the second line.
    for (std::uint32_t y = 28; y < 50; ++y)
        for (std::uint32_t x = 0; x < empty.width; ++x)
            if (empty.at(x, y)[0] > 200 && empty.at(x, y)[1] < 60) ++second_line;
    EXPECT_GT(second_line, 5u);

    // Applied straight to the content; no focus or event is needed, since only the drawing is
    // under test.
    content.perform(EditorAction{EditorAction::Insert{"x"}});
    RgbaImage typed = frame();
    EXPECT_EQ(pixels_near(typed, 255, 0, 0), 0u);
    EXPECT_GT(pixels_near(typed, 0, 255, 0), 0u);

    // A newline alone is content: the placeholder stays away.
    content = TextEditorContent("\n");
    EXPECT_EQ(pixels_near(frame(), 255, 0, 0), 0u);
}

}  // namespace
