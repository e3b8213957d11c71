#include "roads.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/native/preview.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {

namespace {

bool accent(Rgb c) { return near(c, kAccent, 6); }

// The middle of the window, where modal dialogs sit.
constexpr Box kDialogArea{240, 100, 800, 600};

}  // namespace

std::string test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
}

Mesk::Options file_run(std::string file, std::function<void(const std::filesystem::path&)> write) {
    Mesk::Options options;
    options.arguments = {file};
    options.prepare = [file, write = std::move(write)](const std::filesystem::path& home) { write(home / file); };
    return options;
}

Mesk::Options picture_run(Rgb colour, std::uint32_t w, std::uint32_t h) {
    return file_run("picture.png", [=](const std::filesystem::path& path) { write_png(path, w, h, colour); });
}

native::NativeDocument plain_document(Rgb colour, std::uint32_t w, std::uint32_t h) {
    native::NativeDocument doc;
    doc.name = "document";
    doc.canvas_width = w;
    doc.canvas_height = h;
    protocol::Layer background;
    background.id = 1;
    background.name = "Background";
    background.width = w;
    background.height = h;
    background.pixels.reserve(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        background.pixels.insert(background.pixels.end(), {colour.r, colour.g, colour.b, 255});
    doc.layers.push_back(std::move(background));
    doc.active_layer_id = 1;
    return doc;
}

void write_document(const native::NativeDocument& document, const std::filesystem::path& path) {
    ASSERT_FALSE(document.layers.empty());
    const protocol::Layer& first = document.layers.front();
    auto preview = native::make_native_preview(first.pixels, first.width, first.height);
    ASSERT_TRUE(preview) << preview.error();
    const auto saved = native::save_native_document(document, *preview, path);
    ASSERT_TRUE(saved) << saved.error();
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    return files::read_file(path, 1 << 26).value_or(std::vector<std::uint8_t>{});
}

Box find_picture(Mesk& mesk, Rgb colour) {
    std::optional<Box> box;
    const auto of_colour = [&](Rgb c) { return near(c, colour); };
    mesk.wait_picture(
        [&](const Picture& p) {
            box = p.bounds(layout::kCanvasArea, of_colour);
            // The picture fills its box: pixels of that colour strewn over
            // the window (the first frames, before the picture has opened,
            // lay the panels out elsewhere) are no picture.
            return box && box->width > 20 && box->height > 20 &&
                   p.count(*box, of_colour) * 2 >= static_cast<std::size_t>(box->width) * box->height;
        },
        "the picture on the canvas");
    return box.value_or(Box{});
}

void paint_stroke(Mesk& mesk, const Box& picture) {
    const Point from{picture.x + picture.width / 4, picture.y + picture.height / 2};
    const Point to{picture.x + picture.width * 3 / 4, picture.y + picture.height / 2};
    mesk.drag(from, to);
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count({from.x, from.y - 2, to.x - from.x, 5}, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) >
                   100;
        },
        "the stroke on the canvas");
}

Picture settled(Mesk& mesk, const Box& area) {
    Picture last = mesk.capture();
    return mesk.wait_picture(
        [&](const Picture& p) {
            const bool same = same_pixels(p, last, area);
            last = p;
            return same;
        },
        "the window to settle");
}

void run_command(Mesk& mesk, std::string_view name) {
    // The search opens its list of commands under the box, on a light ground.
    const Point list{layout::kSearchBox.x + 40, 100};
    mesk.click(layout::kSearchBox);
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r > 200 && p.at(list).g > 200; }, "the command list");
    mesk.type(name);
    // Return runs the first match: the keys arrive in order, after the query.
    mesk.key("Return");
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r < 200; }, "the command list to close");
}

void search_answers(Mesk& mesk) {
    const Point list{layout::kSearchBox.x + 40, 100};
    mesk.click(layout::kSearchBox);
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r > 200 && p.at(list).g > 200; }, "the command list");
    mesk.key("Escape");
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r < 200; }, "the command list to close");
}

UnsavedPrompt wait_unsaved_prompt(Mesk& mesk) {
    UnsavedPrompt prompt;
    const Picture p = mesk.wait_picture(
        [&](const Picture& pic) {
            const auto save = pic.bounds(kDialogArea, accent);
            if (!save || save->width < 30 || save->height < 15) return false;
            prompt.save = *save;
            return true;
        },
        "the Unsaved Changes prompt");
    // Discard and Cancel follow Save in one row, each framed by a border:
    // along the row's top edge, the runs of border pixels right of Save.
    // Save's first row of its full colour may lie a row below the borders'
    // top (an edge that falls between pixels is blended on the software
    // surface), so the rows on either side of it are searched as well.
    const int y = prompt.save.y;
    const Rgb background = p.at(prompt.save.x + prompt.save.width + 6, prompt.save.centre().y);
    std::vector<std::pair<int, int>> runs;
    for (int xx = prompt.save.x + prompt.save.width + 1; xx < p.width; ++xx) {
        bool edge = false;
        for (int yy = y - 1; yy <= y + 1; ++yy) edge = edge || !near(p.at(xx, yy), background, 8);
        if (!edge) continue;
        if (!runs.empty() && runs.back().second == xx - 1) runs.back().second = xx;
        else runs.push_back({xx, xx});
    }
    std::erase_if(runs, [](const auto& r) { return r.second - r.first < 20; });
    if (runs.size() < 2) {
        ADD_FAILURE() << "the prompt's Discard and Cancel buttons were not found; window kept in "
                      << mesk.keep_picture("unsaved-prompt");
        return prompt;
    }
    const int cy = prompt.save.centre().y;
    prompt.discard = {(runs[0].first + runs[0].second) / 2, cy};
    prompt.cancel = {(runs[1].first + runs[1].second) / 2, cy};
    return prompt;
}

void wait_prompt_gone(Mesk& mesk) {
    mesk.wait_picture([](const Picture& p) { return p.count(kDialogArea, accent) < 50; }, "the prompt to close");
}

// The primary button of the dialog in the middle of the window: its
// lowest accent element (a ticked box above it is accent too). Only the
// middle is searched: the dock columns beside it show accent controls of
// their own (the colour palette's current mode tab).
std::optional<Box> new_image_create_button(const Picture& p) {
    const auto all = p.bounds({330, 100, 700, 640}, accent);
    if (!all) return std::nullopt;
    const int bottom = all->y + all->height;
    const auto b = p.bounds({330, bottom - 40, 700, 40}, accent);
    if (!b || b->width < 30 || b->height < 15) return std::nullopt;
    return b;
}

bool status_warning_shown(const Picture& picture) {
    const Box message{150, layout::kStatusBar.y, 800, layout::kStatusBar.height};
    return picture.count(message, [](Rgb c) { return c.r > 150 && c.g < 120 && c.b < 120; }) > 20;
}

Mesk::Options logged(Mesk::Options options) {
    options.log = kWindowLog;
    return options;
}

namespace {

// The middle of the status bar, empty but for a message or running work.
constexpr Box kStatusMiddle{300, layout::kStatusBar.y + 4, 640, layout::kStatusBar.height - 8};

bool light(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

}  // namespace

bool progress_shown(const Picture& picture) { return picture.count(kStatusMiddle, light) > 40; }

std::optional<Box> progress_cancel_button(const Picture& p) {
    // The bar: a row with a long run of its light ground or its accent fill.
    for (int y = kStatusMiddle.y; y < kStatusMiddle.y + kStatusMiddle.height; ++y) {
        int run = 0;
        for (int x = kStatusMiddle.x; x < kStatusMiddle.x + kStatusMiddle.width; ++x) {
            run = light(p.at(x, y)) || accent(p.at(x, y)) ? run + 1 : 0;
            if (run < 100 || light(p.at(x + 1, y)) || accent(p.at(x + 1, y))) continue;
            // The button's text stands right of the bar, in its frame.
            const auto text = p.bounds({x + 2, kStatusMiddle.y, 100, kStatusMiddle.height}, light);
            if (text && text->width > 20) return text;
        }
    }
    return std::nullopt;
}

void cancel_by_progress_button(Mesk& mesk) {
    EXPECT_TRUE(progress_shown(mesk.capture()));
    std::optional<Box> cancel;
    mesk.wait_picture([&](const Picture& p) { return (cancel = progress_cancel_button(p)).has_value(); },
                      "the progress's Cancel button");
    mesk.click(cancel->centre());
}

bool status_said(const Mesk& mesk, std::string_view text) {
    // A record reads "[time DEBUG mesk_ordra_gui::status] text".
    return mesk.log().find("mesk_ordra_gui::status] " + std::string(text) + "\n") != std::string::npos;
}

namespace {

// The tasks the window has seen end (its log at level info).
std::size_t tasks_ended(const Mesk& mesk) {
    const std::string log = mesk.log();
    std::size_t n = 0;
    for (auto at = log.find(" finished: "); at != std::string::npos; at = log.find(" finished: ", at + 1)) ++n;
    return n;
}

// A button filled with the accent colour in the middle of the window: a
// dozen rows with a long run of it (a selection's outline, which may use the
// colour too, makes one or two).
bool solid_button_shown(const Picture& p) {
    int rows = 0;
    for (int y = kDialogArea.y; y < kDialogArea.y + kDialogArea.height && y < p.height; ++y) {
        int run = 0, longest = 0;
        for (int x = kDialogArea.x; x < kDialogArea.x + kDialogArea.width && x < p.width; ++x) {
            run = accent(p.at(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        rows += longest >= 40;
    }
    return rows >= 12;
}

}  // namespace

void save_in_place(Mesk& mesk, const std::filesystem::path& file) {
    std::error_code error;
    const auto before = std::filesystem::last_write_time(file, error);
    const auto written = [&] {
        std::error_code e;
        const auto now = std::filesystem::last_write_time(file, e);
        return !e && now != before;
    };
    const std::size_t ended = tasks_ended(mesk);
    mesk.key("s", kControl);
    // Layers a picture cannot hold: the window asks first.
    bool asked = false;
    if (!wait_for([&] {
            if (written()) return true;
            asked = solid_button_shown(mesk.capture());
            return asked;
        }))
        throw Stopped("Ctrl+S neither wrote " + file.string() + " nor asked");
    if (asked) {
        mesk.click(wait_save_prompt(mesk).save.centre());
        if (!wait_for(written)) throw Stopped("Save Flattened wrote nothing to " + file.string());
        wait_prompt_gone(mesk);
    }
    if (!wait_for([&] { return tasks_ended(mesk) > ended; })) throw Stopped("the save never ended in the window");
}

io::RgbaImage save_and_read(Mesk& mesk, const std::filesystem::path& file) {
    save_in_place(mesk, file);
    const auto bytes = files::read_file(file, 1 << 26);
    if (!bytes) throw Stopped("cannot read " + file.string());
    auto picture = io::decode_picture_guessed(*bytes);
    if (!picture) throw Stopped("the saved " + file.string() + " does not decode");
    return std::move(*picture);
}

native::NativeDocument save_and_read_document(Mesk& mesk, const std::filesystem::path& file) {
    save_in_place(mesk, file);
    auto document = native::load_native_document(file);
    if (!document) throw Stopped("the saved " + file.string() + " does not open: " + document.error());
    return std::move(*document);
}

void pick_text_tool(Mesk& mesk) {
    mesk.move({layout::kCanvasArea.x + 20, layout::kCanvasArea.y + layout::kCanvasArea.height - 20});
    const Picture before = mesk.capture();
    mesk.key("t");
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, layout::kToolSettingsHeading); },
                      "the Text tool picked");
}

std::vector<std::string> texts_saved_as(Mesk& mesk, const std::filesystem::path& file) {
    mesk.key("s", kControl | kShift);
    mesk.answer_file_dialog("Save As", file);
    std::optional<native::NativeDocument> document;
    if (!wait_for([&] {
            auto loaded = native::load_native_document(file);
            if (loaded) document = std::move(*loaded);
            return loaded.has_value();
        }))
        throw Stopped("nothing saved to " + file.string() + "; window kept in " +
                      mesk.keep_picture("not-saved").string());
    std::vector<std::string> texts;
    for (const protocol::Layer& layer : document->layers)
        if (const auto* text = layer.data.text()) texts.push_back(text->text);
    return texts;
}

}  // namespace mesk::end_to_end
