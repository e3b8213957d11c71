/*
 * Saves documents in several formats, opens them again and checks what survives, along with what a
 * failed or stopped call leaves behind. The round trips write a scratch file from one Engine and
 * read it into another of a different size, so that old data cannot pass for loaded data. After a
 * failure, the open document or the earlier file on disk must be as it was. Progress and stop
 * requests reach the readers and writers through a progress::Scope that is alive around the call,
 * not through a parameter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine_fixture.hpp"
#include "mesk/engine_api/save_source.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/native/native_document.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Only joins the path; nothing is created or deleted, so files that must not overwrite each other
// need distinct names.
fs::path scratch_file(const std::string& name) { return scratch_home() / name; }

// Sets red and alpha of each four-byte pixel and leaves green and blue as they are. It writes
// straight to the layer, not through an engine command, so it sets dirty itself. The index must
// name an existing layer.
void paint(Engine& e, std::size_t index, std::uint8_t r) {
    auto& l = e.document.layers[index];
    for (std::size_t i = 0; i < l.pixels.size(); i += 4) {
        l.pixels[i] = r;
        l.pixels[i + 3] = 255;
    }
    l.dirty = true;
}

TEST(EngineFiles, PictureOpenRecordsOneEntryAndAFailedOpenKeepsTheDocument) {
    Engine src = make_engine(6, 4, true);
    paint(src, 0, 200);
    const auto png = scratch_file("pic.png");
    ASSERT_TRUE(src.save_flattened_image(png, "png"));

    Engine e = make_engine(9, 9, true);
    e.add_layer("Keep");
    const auto before_layers = e.document.layers.size();
    const auto before_history = e.document.history.size();
    auto bad = e.open_image(scratch_file("missing.png"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(e.document.layers.size(), before_layers);
    EXPECT_EQ(e.document.history.size(), before_history);
    EXPECT_EQ(e.document.width, 9u);

    ASSERT_TRUE(e.open_image(png));
    ASSERT_EQ(e.document.layers.size(), 1u);
    // The layer is named after the file without its extension: pic.png gives pic.
    EXPECT_EQ(e.document.layers[0].name, "pic");
    EXPECT_EQ(e.document.width, 6u);
    EXPECT_EQ(e.document.height, 4u);
    // No undo step: undoing cannot empty the opened picture.
    EXPECT_EQ(e.document.history.size(), 0u);
    EXPECT_FALSE(e.undo());
    EXPECT_FALSE(e.document.modified);
    EXPECT_EQ(e.document.layers[0].pixels[0], 200);
}

TEST(EngineFiles, NativeSaveAndOpenKeepTheDocument) {
    Engine e = make_engine(600, 300, true);
    paint(e, 0, 10);
    e.add_layer("Top");
    paint(e, 1, 90);
    e.document.name = "Poster";
    e.document.resolution_ppi = 300.0f;
    e.document.active_layer = 0;
    const auto path = scratch_file("doc.mesk");
    ASSERT_TRUE(e.save_native(path));

    auto loaded = native::load_native_document(path);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->preview.has_value());
    // The preview keeps the aspect ratio with its longer side reduced to 512: for 600 by 300 the
    // height is 300 * 512 / 600 = 256.
    EXPECT_EQ(loaded->preview->width, 512u);
    EXPECT_EQ(loaded->preview->height, 256u);

    Engine f = make_engine(3, 3, true);
    ASSERT_TRUE(f.open_native(path));
    EXPECT_EQ(f.document.name, "Poster");
    EXPECT_EQ(f.document.width, 600u);
    EXPECT_EQ(f.document.resolution_ppi, 300.0f);
    ASSERT_EQ(f.document.layers.size(), 2u);
    EXPECT_EQ(f.document.layers[1].name, "Top");
    EXPECT_EQ(f.document.layers[1].pixels, e.document.layers[1].pixels);
    EXPECT_EQ(f.document.active_layer, 0u);
    EXPECT_EQ(f.document.history.size(), 0u);
    EXPECT_EQ(f.get_composite_pixels(), e.get_composite_pixels());

    // A damaged file leaves the open document alone.
    std::ofstream(scratch_file("broken.mesk")) << "MESK garbage";
    auto bad = f.open_native(scratch_file("broken.mesk"));
    EXPECT_FALSE(bad);
    EXPECT_EQ(f.document.layers.size(), 2u);
    EXPECT_EQ(f.document.name, "Poster");
}

TEST(EngineFiles, NativeOpenEdgeCases) {
    native::NativeDocument doc;
    doc.name = "Edge";
    // The zero canvas has to open as 1 by 1, which is also the size of the only layer.
    doc.canvas_width = 0;
    doc.canvas_height = 0;
    protocol::Layer l;
    l.id = 77;
    l.name = "Only";
    l.width = 1;
    l.height = 1;
    l.pixels = {1, 2, 3, 4};
    doc.layers.push_back(l);
    doc.active_layer_id = 12345;  // names no layer
    const auto path = scratch_file("edge.mesk");
    ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
    Engine e = make_engine(5, 5, true);
    ASSERT_TRUE(e.open_native(path));
    EXPECT_EQ(e.document.width, 1u);
    EXPECT_EQ(e.document.height, 1u);
    // The file names the active layer by id, while the engine holds an index. Id 12345 matches no
    // layer, so the index falls back to 0.
    EXPECT_EQ(e.document.active_layer, 0u);

    // An active index past the end saves no active layer id.
    e.document.active_layer = 9;
    ASSERT_TRUE(e.save_native(path));
    EXPECT_FALSE(native::load_native_document(path)->active_layer_id.has_value());
}

// Layers that do not form a tree (a repeated id, a parent that is missing or
// is no group, a group listed before its children) are refused at open with
// the reason, and the open document stays; a tree that holds opens.
TEST(EngineFiles, NativeOpenRefusesLayersThatFormNoTree) {
    // Builds 1 by 1 layers that differ only in id, type and parent (the name follows the id), so
    // the tree's form alone decides each case.
    auto layer = [](std::uint64_t id, protocol::LayerType type, std::optional<std::uint64_t> parent) {
        protocol::Layer l;
        l.id = id;
        l.name = "L" + std::to_string(id);
        l.layer_type = type;
        l.parent_id = parent;
        l.width = 1;
        l.height = 1;
        l.pixels = {1, 2, 3, 4};
        return l;
    };
    using T = protocol::LayerType;
    struct Case {
        const char* what;
        std::vector<protocol::Layer> layers;
        const char* reason;  // empty: opens
    };
    // Children come before their group, so layer 1 in group 2 followed by group 2 is valid, and
    // the reverse is not. The raster parent case also lists the parent first, yet it expects the
    // non-group reason, so that check has to win over the one for order.
    const std::vector<Case> cases = {
        {"child then group", {layer(1, T::Raster, 2), layer(2, T::Group, std::nullopt)}, ""},
        {"repeated id", {layer(1, T::Raster, std::nullopt), layer(1, T::Raster, std::nullopt)},
         "layer ID 1 is duplicated"},
        {"missing parent", {layer(1, T::Raster, 9)}, "layer 1 references missing parent 9"},
        {"raster parent", {layer(1, T::Raster, std::nullopt), layer(2, T::Raster, 1)},
         "layer 2 has non-group parent 1"},
        {"group before its child",
         {layer(2, T::Group, std::nullopt), layer(1, T::Raster, 2)},
         "layer subtree containing 2 is not contiguous postorder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        native::NativeDocument doc;
        doc.name = "Tree";
        doc.canvas_width = doc.canvas_height = 1;
        doc.layers = c.layers;
        const auto path = scratch_file("tree.mesk");
        // Saving accepts the invalid trees too; they are refused only in open_native, so each case
        // can be written to disk first.
        ASSERT_TRUE(native::save_native_document(doc, std::nullopt, path));
        Engine e = make_engine(5, 5, true);
        e.add_layer("Keep");
        const auto opened = e.open_native(path);
        if (std::string_view(c.reason).empty()) {
            ASSERT_TRUE(opened) << opened.error();
            // The argument is a layer id, not an index: index 1 holds the group with id 2, and
            // that is the layer expected to remain.
            e.delete_layer(1);  // a layer command works on it
            ASSERT_EQ(e.document.layers.size(), 1u);
            EXPECT_EQ(e.document.layers[0].id, 2u);
            continue;
        }
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error(), std::string("The file's layers do not form a valid layer tree: ") + c.reason);
        EXPECT_EQ(e.document.width, 5u);
        ASSERT_EQ(e.document.layers.size(), 2u);
        EXPECT_EQ(e.document.layers[1].name, "Keep");
    }
}

TEST(EngineFiles, FlattenedSaves) {
    Engine e = make_engine(4, 4, true);
    e.document.layers.clear();
    const auto path = scratch_file("none.png");
    auto r = e.save_flattened_image(path, "png");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No layers to save");
    EXPECT_FALSE(fs::exists(path));

    Engine g = make_engine(4, 4, true);
    paint(g, 0, 50);
    ASSERT_TRUE(g.save_flattened_image(scratch_file("ok.png"), "png"));
    // A failed export leaves the earlier file in place.
    const auto size_before = fs::file_size(scratch_file("ok.png"));
    // The equal size afterwards shows that the refused format neither truncated nor removed the
    // file.
    EXPECT_FALSE(g.save_flattened_image(scratch_file("ok.png"), "dds"));
    EXPECT_EQ(fs::file_size(scratch_file("ok.png")), size_before);
}


TEST(EngineFiles, AWatchedSaveReportsItsProgressAndAStopKeepsTheOldFile) {
    Engine e = make_engine(6, 4, true);
    paint(e, 0, 200);
    // The writers take this source instead of the Engine. The same one serves every format, for
    // the stopped call and the full one, so a writer must not use it up.
    const SaveSource source = save_source(e);
    using Writer = std::expected<void, std::string> (*)(const SaveSource&, const fs::path&);
    struct Case {
        const char* name;
        Writer write;
    };
    // write_flattened needs a format as well, which this lambda supplies. It captures nothing, so
    // it converts to the plain function pointer Writer.
    const Writer png = [](const SaveSource& s, const fs::path& p) { return write_flattened(s, p, "png"); };
    for (const Case& c : {Case{"doc.mesk", write_native}, Case{"doc.psd", write_psd}, Case{"doc.kra", write_kra},
                          Case{"doc.png", png}}) {
        SCOPED_TRACE(c.name);
        const fs::path dir = scratch_home() / "watched-save";
        // Emptied for each format, so that the count of files at the end covers this format alone.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path path = dir / c.name;
        std::ofstream(path) << "old";
        {
            progress::Control control;
            // The stop is requested before the write starts, so the outcome does not depend on
            // timing. The inner block ends this scope before the next one is set up.
            control.request_stop();
            progress::Scope scope(control);
            auto stopped = c.write(source, path);
            ASSERT_FALSE(stopped);
            EXPECT_EQ(stopped.error(), progress::kStoppedText);
        }
        std::stringstream old;
        old << std::ifstream(path).rdbuf();
        EXPECT_EQ(old.str(), "old");
        // The first control has had a stop requested, so the full write gets a new one. It is
        // declared before the scope that refers to it and is therefore destroyed after it.
        progress::Control control;
        progress::Scope scope(control);
        ASSERT_TRUE(c.write(source, path));
        // The file's own writer reports up to its end, not only the composite.
        EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
        // The one entry is the saved file itself, so neither the stopped write nor the finished
        // one may leave a temporary file beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// The KRA and picture readers report while they read, up to their end, and
// one stopped on request opens nothing: the document stays as it was.
TEST(EngineFiles, AWatchedOpenReportsItsProgressAndAStopKeepsTheDocument) {
    Engine src = make_engine(6, 4, true);
    paint(src, 0, 200);
    src.add_layer("Top");
    paint(src, 1, 40);
    const fs::path kra = scratch_file("watched.kra");
    const fs::path png = scratch_file("watched.png");
    ASSERT_TRUE(src.export_kra(kra));
    ASSERT_TRUE(src.save_flattened_image(png, "png"));
    using Open = std::function<bool(Engine&)>;
    struct Case {
        const char* name;
        Open open;
    };
    for (const Case& c : {Case{"kra", [&](Engine& e) { return e.import_kra(kra).has_value(); }},
                          Case{"picture", [&](Engine& e) { return e.open_image(png).has_value(); }}}) {
        SCOPED_TRACE(c.name);
        Engine e = make_engine(9, 9, true);
        // The source has two layers as well, so the name Keep and the width of 9, not the layer
        // count, tell the kept document from the KRA one.
        e.add_layer("Keep");
        {
            progress::Control control;
            control.request_stop();
            progress::Scope scope(control);
            EXPECT_FALSE(c.open(e));
        }
        EXPECT_EQ(e.document.width, 9u);
        ASSERT_EQ(e.document.layers.size(), 2u);
        EXPECT_EQ(e.document.layers[1].name, "Keep");

        progress::Control control;
        progress::Scope scope(control);
        ASSERT_TRUE(c.open(e));
        EXPECT_EQ(e.document.width, 6u);
        EXPECT_DOUBLE_EQ(control.fraction(), 1.0);
    }
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

// A text comes back from our PSD file where it was drawn, in its alignment,
// turned or not, with its lines and its orientation: the file places a
// horizontal text by its baseline and a vertical one by its first column's
// centre line in the font that draws it, and the reader takes the same
// distance away. Vertical text came back horizontal.
TEST(EngineFiles, PsdTextComesBackWhereItWasDrawn) {
    install_vector_text_hooks();
    Engine src = make_engine(160, 90, true);
    ASSERT_TRUE(src.load_font(text::kDefaultFontName, text::default_font_bytes()));
    using protocol::TextAlignment;
    using protocol::TextOrientation;
    // The rows mix alignments, orientations, line breaks and angles of both signs. Positions are
    // compared exactly, and a value such as 40.7 has no exact float form, so a lossy step on the
    // way through the file would show.
    const struct {
        const char* text;
        float x, y, size, angle;
        TextAlignment alignment;
        TextOrientation orientation;
    } texts[] = {{"Hi", 10.5f, 5.25f, 24.0f, 0.0f, TextAlignment::Left, TextOrientation::Horizontal},
                 {"Hi", 80.0f, 40.7f, 13.0f, 0.0f, TextAlignment::Center, TextOrientation::Horizontal},
                 {"Hi", 150.3f, 0.1f, 17.5f, 30.0f, TextAlignment::Right, TextOrientation::Horizontal},
                 {"Two\nlines", 40.0f, 60.5f, 15.0f, 0.0f, TextAlignment::Center, TextOrientation::Horizontal},
                 {"Up\ndown", 140.25f, 10.0f, 16.0f, 0.0f, TextAlignment::Left, TextOrientation::Vertical},
                 {"Up\nturned", 60.0f, 20.0f, 14.0f, -30.0f, TextAlignment::Right, TextOrientation::Vertical}};
    for (const auto& t : texts)
        ASSERT_NE(src.create_text_layer(t.text, text::kDefaultFontName, t.size, t.x, t.y,
                                        protocol::pack_color({0, 0, 0, 255}), t.angle, t.alignment, t.orientation, {}),
                  0u);
    const auto path = scratch_file("placed-text.psd");
    ASSERT_TRUE(src.export_psd(path.string()));
    Engine e = make_engine(9, 9, true);
    // The reader needs the font the text was drawn with to take away the same distance; with other
    // metrics the positions could shift.
    ASSERT_TRUE(e.load_font(text::kDefaultFontName, text::default_font_bytes()));
    ASSERT_TRUE(e.import_psd(path.string()));
    ASSERT_EQ(e.document.layers.size(), src.document.layers.size());
    // Starts at 1 because layer 0 is the base layer from make_engine; the six texts are layers 1
    // to 6.
    for (std::size_t i = 1; i < src.document.layers.size(); ++i) {
        const auto* a = src.document.layers[i].data.text();
        const auto* b = e.document.layers[i].data.text();
        // A null pointer here means that the layer did not come back as text, and the test stops
        // before dereferencing it.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->text, a->text) << i;
        EXPECT_EQ(b->x, a->x) << i;
        EXPECT_EQ(b->y, a->y) << i;
        EXPECT_EQ(b->angle, a->angle) << i;
        EXPECT_EQ(b->alignment, a->alignment) << i;
        EXPECT_EQ(b->orientation, a->orientation) << i;
        EXPECT_EQ(e.document.layers[i].pixels, src.document.layers[i].pixels) << i;
    }
}

}  // namespace
}  // namespace mesk::engine_api
