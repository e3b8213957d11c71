/*
 * Checks that a default text size reaches the texts inside its wrapper, and a menu opened from
 * there, without touching texts outside it or those with their own size. The same controls are
 * built twice side by side, one set wrapped, and drawn into a renderer that notes sizes instead of
 * painting.
 */
#include "harness.hpp"

#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/default_text_size.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

// Measures as the test renderer does and keeps the size each text is drawn at.
class SizeRecorder final : public Renderer {
public:
    // Keeps a reference, so the measuring renderer has to outlive the recorder.
    explicit SizeRecorder(Renderer& measure) : measure_(measure) {}
    std::map<std::string, float> sizes;

    void fill_quad(const Quad&, Color) override {}
    void fill_text(const TextSpec& text, const Rect&, Color, const Rect&) override {
        // Keyed by content, and a later draw of the same string replaces the earlier size. Each
        // text therefore needs wording of its own, which the tag in controls() provides.
        sizes[std::string(text.content)] = text.size;
    }
    void draw_image(const ImageHandle&, const Rect&, FilterMethod, float) override {}
    void draw_svg(const SvgHandle&, std::optional<Color>, const Rect&) override {}
    void fill_path(const Path&, Color, FillRule) override {}
    void stroke_path(const Path&, const Stroke&) override {}
    void draw_primitive(const std::shared_ptr<Primitive>&, const Rect&) override {}
    void push_clip(const Rect&) override {}
    void pop_clip() override {}
    void push_translation(Vector) override {}
    void pop_translation() override {}
    void push_rotation(Point, float) override {}
    void pop_rotation() override {}
    // Measuring goes to the real renderer, so whatever is measured during a draw agrees with the
    // harness's layout.
    Size measure_text(const TextSpec& text, Size bounds) override { return measure_.measure_text(text, bounds); }
    float caret_x(const TextSpec& text, std::size_t index) override { return measure_.caret_x(text, index); }
    std::size_t hit_caret(const TextSpec& text, float x) override { return measure_.hit_caret(text, x); }

private:
    Renderer& measure_;
};

struct Chosen {
    std::size_t index;
};

// Every kind of sizeless text, under the wrapper or not, and one text with a size of its own.
Element controls(const std::string& tag) {
    // The pick list has its first option selected, so "pick" shows while it is closed and "other"
    // is left to appear in the menu.
    return column(text("text " + tag), text_input("", "input " + tag), checkbox("check " + tag, true),
                  PickList({"pick " + tag, "other " + tag}, std::size_t{0}, [](std::size_t i) { return Chosen{i}; }),
                  text("sized " + tag).size(11.0f));
}

TEST(DefaultTextSize, SizelessTextsUnderItAndTheirMenusTakeItsSize) {
    Harness h({400, 600});
    h.build(row(controls("out"), default_text_size(22.0f, controls("in"))));
    SizeRecorder recorder(*h.renderer);
    h.ui.draw(recorder, DrawStyle{}, h.cursor);
    for (const char* kind : {"text", "input", "check", "pick"}) {
        SCOPED_TRACE(kind);
        // A text that was never drawn gets a new entry of 0 from operator[], so it fails the
        // comparison instead of passing unnoticed.
        EXPECT_FLOAT_EQ(recorder.sizes[std::string(kind) + " in"], 22.0f);
        EXPECT_FLOAT_EQ(recorder.sizes[std::string(kind) + " out"], h.renderer->default_size());
    }
    EXPECT_FLOAT_EQ(recorder.sizes["sized in"], 11.0f);

    // The wrapped pick list opens its menu, drawn above everything, at the wrapped size.
    const Rect box = Layout(h.ui.layout()).child(1).child(3).bounds();
    const float x = box.x + 10.0f;
    const float y = box.y + box.height / 2.0f;
    h.click(x, y);
    // Cleared so that the size read below can only come from the draw with the menu open.
    recorder.sizes.clear();
    h.ui.draw(recorder, DrawStyle{}, h.cursor);
    EXPECT_FLOAT_EQ(recorder.sizes["other in"], 22.0f);
}

}  // namespace
