/*
 * Tests the single-line text field through simulated input, then the text boundary helpers on
 * their own. The field publishes its whole new text as a Changed message; Field::pump stores it
 * and rebuilds the widget from it, closing the loop an application would. Tests that check several
 * inputs in one batch, or look for Submitted, use the harness directly and read the messages
 * before a pump clears them.
 */
#include "harness.hpp"

#include <mesk/ui/flex.hpp>
#include <mesk/ui/text_editing.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::ctrl;
using mesk::ui::test::Harness;
using mesk::ui::test::shift;

namespace {

struct Changed {
    std::string value;
};
struct Submitted {};

// A controlled field: every published value is stored and the view rebuilt,
// as an application's update would.
struct Field {
    Harness h;
    std::string value;
    // Takes effect at the next rebuild, not when it is set.
    bool secure = false;

    explicit Field(std::string v = {}) : value(std::move(v)) { rebuild(); }
    void rebuild() {
        h.build(column(text_input("placeholder", value)
                           .id(WidgetId("field"))
                           .secure(secure)
                           .on_input([](std::string s) { return Changed{std::move(s)}; })
                           .on_submit(Submitted{})));
    }
    void pump() {
        // Each message carries the full text, so the last one wins. Submitted is dropped here, so
        // a test must take it before pumping.
        for (auto& m : h.messages)
            if (auto* c = m.as<Changed>()) value = c->value;
        h.messages.clear();
        rebuild();
    }
    // The click gives focus and End fixes the cursor position, wherever the click placed it.
    // Nothing is pumped.
    void focus_at_end() {
        h.click(390, 10);
        h.key(NamedKey::End);
    }
    void type(const std::string& s) {
        // Sends one byte per key press, so pass ASCII only; a multi-byte character would be split.
        // The pump after each key has the next one edit the stored value, unlike h.type, which
        // sends a batch.
        for (char c : s) {
            h.send(keyboard::KeyPressed{Key::from_character(std::string(1, c)), {}, std::string(1, c), false});
            pump();
        }
    }
    void key(NamedKey k, Modifiers m = {}) {
        h.key(k, m);
        pump();
    }
    void chord(const std::string& c) {
        h.chord(c, ctrl());
        pump();
    }
};

TEST(TextInput, TypingAndDeletingEditTheControlledValue) {
    Field f("ab");
    f.focus_at_end();
    f.type("cd");
    EXPECT_EQ(f.value, "abcd");
    f.key(NamedKey::Home);
    f.key(NamedKey::Delete);
    EXPECT_EQ(f.value, "bcd");
    f.key(NamedKey::End);
    f.key(NamedKey::Backspace);
    EXPECT_EQ(f.value, "bc");
    f.type(" next word");
    f.key(NamedKey::Backspace, ctrl());  // deletes the previous word
    EXPECT_EQ(f.value, "bc next ");
}

TEST(TextInput, KeysWithinOneBatchBuildOnEachOther) {
    Field f("x");
    f.focus_at_end();
    // Three keys before the application stores anything.
    f.h.type("abc");
    f.h.key(NamedKey::Backspace);
    // The four messages hold "xa", "xab", "xabc" and "xab". Taking them keeps them from pump, so
    // f.value is still "x".
    std::vector<Changed> got = f.h.take<Changed>();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got.back().value, "xab");
    // A rebuild brings the application's value back as the one to edit.
    f.rebuild();
    f.type("z");
    EXPECT_EQ(f.value, "xz");
}

TEST(TextInput, MultiByteCharactersMoveAndDeleteWhole) {
    // The characters take 1, 2 and 3 bytes, so Backspace must remove three bytes and ArrowLeft
    // step over two.
    Field f("aé€");
    f.focus_at_end();
    f.key(NamedKey::Backspace);
    EXPECT_EQ(f.value, "aé");
    f.key(NamedKey::ArrowLeft);
    f.type("x");
    EXPECT_EQ(f.value, "axé");
}

TEST(TextInput, ClipboardKeysCopyCutAndPasteTheSelection) {
    Field f("hello world");
    f.focus_at_end();
    // Five steps left from the end select "world".
    for (int i = 0; i < 5; ++i) f.key(NamedKey::ArrowLeft, shift());
    f.chord("c");
    EXPECT_EQ(f.h.clipboard.read(), "world");
    EXPECT_EQ(f.value, "hello world");
    f.chord("x");
    EXPECT_EQ(f.value, "hello ");
    f.key(NamedKey::Home);
    f.chord("v");
    EXPECT_EQ(f.value, "worldhello ");
    // Select all, then typing replaces the whole value and leaves the cursor after "z", where the
    // next paste goes.
    f.chord("a");
    f.type("z");
    EXPECT_EQ(f.value, "z");
    // Pasting multi-line text into a single-line field keeps the first line.
    f.h.clipboard.write("one\ntwo");
    f.chord("v");
    EXPECT_EQ(f.value, "zone");
}

TEST(TextInput, InputMethodCommitInsertsAtTheCursor) {
    Field f("ab");
    f.focus_at_end();
    f.key(NamedKey::ArrowLeft);
    f.h.send(input_method::Preedit{"ni", 2});
    f.pump();
    EXPECT_EQ(f.value, "ab");  // composition is not yet part of the value
    // The commit takes the place of the composed "ni", which must not appear in the value.
    f.h.send(input_method::Commit{"你"});
    f.pump();
    EXPECT_EQ(f.value, "a你b");
}

TEST(TextInput, EnterSubmitsEscapeUnfocusesAndUnfocusedFieldIgnoresKeys) {
    Field f("v");
    f.focus_at_end();
    // Field::key would pump and lose the Submitted message, so the key goes through h.
    f.h.key(NamedKey::Enter);
    EXPECT_EQ(f.h.take<Submitted>().size(), 1u);
    f.key(NamedKey::Escape);
    f.type("x");
    EXPECT_EQ(f.value, "v");
    // A press outside also unfocuses.
    f.focus_at_end();
    f.h.click(10, 200);
    f.type("y");
    EXPECT_EQ(f.value, "v");
}

TEST(TextInput, SecureFieldDoesNotCopy) {
    Field f("secret");
    f.secure = true;
    f.rebuild();
    f.focus_at_end();
    f.chord("a");
    f.chord("c");
    EXPECT_EQ(f.h.clipboard.read(), "");
}

TEST(TextInput, DoubleClickSelectsAWord) {
    Field f("alpha beta");
    // Two presses at the same spot count as a double click and select "alpha", which the typed
    // letter then replaces.
    f.h.click(8, 10);
    f.h.click(8, 10);
    f.type("Z");
    EXPECT_EQ(f.value, "Z beta");
}

TEST(TextEditing, WordAndLineBoundaries) {
    namespace ed = mesk::ui::editing;
    // Byte offsets: "one" is 0 to 3, the comma 3, "two" 5 to 8, the newline 8, and "three" starts
    // at 9. Ends are exclusive, so next_word from 3 skips the comma and space and stops at 8.
    std::string s = "one, two\nthree";
    EXPECT_EQ(ed::next_word(s, 0), 3u);
    EXPECT_EQ(ed::next_word(s, 3), 8u);
    EXPECT_EQ(ed::prev_word(s, 8), 5u);
    EXPECT_EQ(ed::line_start(s, 12), 9u);
    EXPECT_EQ(ed::line_end(s, 2), 8u);
    EXPECT_EQ(ed::word_at(s, 6), (std::pair<std::size_t, std::size_t>{5, 8}));
    std::string u = "é";
    // Index 1 falls inside the two-byte character, so it moves back to its start.
    EXPECT_EQ(ed::clamp_index(u, 1), 0u);
    EXPECT_EQ(ed::next_char(u, 0), 2u);
}

}  // namespace
