// Layer commands the document cannot take, from the menu and the keys: the
// status bar says why, and the document stays as it was, saved.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The canvas and the Layers panel, where a change to the document shows.
constexpr Box kCanvasAndLayers{layout::kCanvasArea.x, layout::kCanvasArea.y, 1280 - layout::kCanvasArea.x,
                               layout::kCanvasArea.height};

// A red picture with an empty group above it, the group active.
void write_group_document(const std::filesystem::path& path) {
    native::NativeDocument doc = plain_document(kRed, 200, 150);
    protocol::Layer group;
    group.id = 2;
    group.name = "Group";
    group.layer_type = protocol::LayerType::Group;
    doc.layers.push_back(std::move(group));
    doc.active_layer_id = 2;
    write_document(doc, path);
}

// The command refused: its reason in the status bar, in the warning colour,
// and nothing else changed on the canvas or in the Layers panel; the document
// stays saved, so closing asks nothing.
void expect_refused(Mesk& mesk, const Picture& before, std::string_view reason) {
    mesk.wait_picture(status_warning_shown, "the reason in the status bar");
    EXPECT_TRUE(wait_for([&] { return status_said(mesk, reason); }, 10s))
        << "the status bar did not say \"" << reason << "\"; log:\n"
        << mesk.log();
    EXPECT_TRUE(same_pixels(mesk.capture(), before, kCanvasAndLayers))
        << "the document changed; window kept in " << mesk.keep_picture("refused");
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0) << "closing asked about a change";
}

TEST(EndToEndLayerCommands, LayerStyleOnAGroupIsRefusedAndTheDocumentStaysSaved) {
    Display display;
    Mesk mesk(display, test_name(), logged(file_run("group.mesk", write_group_document)));
    find_picture(mesk, kRed);
    const Picture before = mesk.capture();
    run_command(mesk, "Layer Style");
    expect_refused(mesk, before, "A group does not draw layer styles: add them to the layers inside it");
}

TEST(EndToEndLayerCommands, MergeDownOnTheBottomLayerSaysThereIsNoLayerBelow) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    find_picture(mesk, kRed);
    const Picture before = mesk.capture();
    mesk.key("e", kControl);
    expect_refused(mesk, before, "Merge Down needs a layer below the active one");
}

}  // namespace
}  // namespace mesk::end_to_end
