// Documents with structure (nested groups, masks, blend modes, clipping,
// hidden and locked layers, adjustment layers) through the PSD and KRA files
// other programs read and write.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include "engine_fixture.hpp"
#include "krita_peer.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/support/files.hpp"
#include "mesk/text/default_font.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
using blend::BlendMode;
using protocol::Layer;
using protocol::LayerType;
namespace fs = std::filesystem;

constexpr std::uint32_t kW = 48, kH = 32;

Layer raster(std::uint64_t id, std::string name, BlendMode mode, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
             std::uint32_t y1, std::array<std::uint8_t, 4> colour) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.width = kW;
    l.height = kH;
    l.blend_mode = mode;
    l.pixels = PixelBytes(std::size_t{kW} * kH * 4, 0);
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::size_t o = (std::size_t{y} * kW + x) * 4;
            // A little slope in every rectangle, so that a mode which only
            // agrees at one colour does not pass.
            l.pixels[o] = static_cast<std::uint8_t>(std::min(255u, colour[0] + x));
            l.pixels[o + 1] = static_cast<std::uint8_t>(std::min(255u, colour[1] + 2 * y));
            l.pixels[o + 2] = colour[2];
            l.pixels[o + 3] = colour[3];
        }
    return l;
}

Layer group(std::uint64_t id, std::string name, BlendMode mode) {
    Layer l;
    l.id = id;
    l.name = std::move(name);
    l.layer_type = LayerType::Group;
    l.width = kW;
    l.height = kH;
    l.blend_mode = mode;
    return l;
}

// Bottom to top, each group right after its children.
std::vector<Layer> structured_layers() {
    std::vector<Layer> v;
    Layer bg = raster(1, "Background", BlendMode::Normal, 0, 0, kW, kH, {0, 0, 128, 255});
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            const std::size_t o = (std::size_t{y} * kW + x) * 4;
            bg.pixels[o] = static_cast<std::uint8_t>(x * 255 / (kW - 1));
            bg.pixels[o + 1] = static_cast<std::uint8_t>(y * 255 / (kH - 1));
        }
    v.push_back(bg);
    Layer multiply = raster(2, "Multiply", BlendMode::Multiply, 4, 4, 28, 20, {200, 80, 40, 255});
    multiply.opacity = 0.8f;
    v.push_back(multiply);
    Layer screen = raster(3, "Screen", BlendMode::Screen, 10, 2, 40, 14, {30, 120, 220, 255});
    screen.parent_id = 9;
    v.push_back(screen);
    Layer overlay = raster(4, "Overlay", BlendMode::Overlay, 0, 0, kW, kH, {60, 200, 90, 255});
    overlay.parent_id = 9;
    overlay.mask = PixelBytes(std::size_t{kW} * kH);
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x)
            (*overlay.mask)[std::size_t{y} * kW + x] = static_cast<std::uint8_t>(x * 255 / (kW - 1));
    overlay.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(kH), static_cast<std::int32_t>(kW)};
    v.push_back(overlay);
    Layer soft = raster(5, "Soft Light", BlendMode::SoftLight, 0, 16, 24, kH, {240, 200, 30, 255});
    soft.parent_id = 8;
    v.push_back(soft);
    Layer dodge = raster(6, "Dodge", BlendMode::ColorDodge, 20, 10, 46, 30, {90, 60, 200, 255});
    dodge.parent_id = 8;
    dodge.fill_opacity = 0.5f;
    v.push_back(dodge);
    Layer clipped = raster(7, "Clipped", BlendMode::Difference, 0, 0, kW, kH, {200, 180, 255, 255});
    clipped.parent_id = 8;
    clipped.clipping_mask = true;
    v.push_back(clipped);
    Layer inner = group(8, "Inner", BlendMode::Normal);
    inner.parent_id = 9;
    inner.opacity = 0.7f;
    // A mask on the group: its left part shows, the rest half, the lower
    // right corner (outside the mask's rectangle) not at all.
    inner.mask = PixelBytes(std::size_t{24} * 16, 128);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 12; ++x) (*inner.mask)[std::size_t{y} * 24 + x] = 255;
    inner.mask_bounds = protocol::MaskBounds{8, 16, 24, 40};
    inner.mask_default_color = 0;
    v.push_back(inner);
    v.push_back(group(9, "Pass", BlendMode::PassThrough));
    v.push_back(raster(10, "Hue", BlendMode::Hue, 30, 0, kW, 20, {0, 200, 100, 255}));
    Layer luma = raster(11, "Luminosity", BlendMode::Luminosity, 0, 22, 16, kH, {250, 250, 250, 255});
    luma.locked = true;
    v.push_back(luma);
    Layer hidden = raster(12, "Hidden", BlendMode::Normal, 0, 0, kW, kH, {255, 0, 0, 255});
    hidden.visible = false;
    v.push_back(hidden);
    Layer half = raster(13, "Half", BlendMode::Normal, 36, 20, kW, kH, {10, 10, 10, 160});
    half.opacity = 0.5f;
    v.push_back(half);
    Layer hue_saturation;
    hue_saturation.id = 14;
    hue_saturation.name = "Hue/Saturation";
    hue_saturation.width = kW;
    hue_saturation.height = kH;
    hue_saturation.adjustment = protocol::adjustment::HueSaturation{30, -20, 0};
    v.push_back(hue_saturation);
    return v;
}

Engine engine_of(std::vector<Layer> layers) {
    Engine e = make_engine(kW, kH, true);
    e.document.layers = std::move(layers);
    e.document.active_layer = 0;
    e.rebuild_caches();
    return e;
}

Layer* find(std::vector<Layer>& layers, std::string_view name) {
    for (auto& l : layers)
        if (l.name == name) return &l;
    ADD_FAILURE() << "no layer " << name;
    static Layer none;
    return &none;
}

// What a command printed; nothing when it could not be started.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

std::optional<PixelBytes> png_pixels(const fs::path& path) {
    auto bytes = files::read_file(path, 1 << 24);
    if (!bytes) return std::nullopt;
    auto image = io::decode_picture(*bytes, io::ImageFormat::Png);
    if (!image || image->width != kW || image->height != kH) return std::nullopt;
    PixelBytes out;
    out.assign_bytes(image->pixels);
    return out;
}

int largest_difference(const PixelBytes& a, const PixelBytes& b) {
    return mesk::testing::largest_difference(std::vector<std::uint8_t>(a.begin(), a.end()),
                                             std::vector<std::uint8_t>(b.begin(), b.end()));
}

fs::path scratch(const std::string& name) { return scratch_home() / name; }

// Each line of `want` is a whole line of `said`, in order (GIMP's messages
// are read without the prefix it gives them).
void expect_lines_in_order(const std::string& said, const std::vector<std::string>& want) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < said.size();) {
        const auto end = std::min(said.find('\n', at), said.size());
        std::string line = said.substr(at, end - at);
        if (line.starts_with("script-fu-Warning: ")) line.erase(0, std::string_view("script-fu-Warning: ").size());
        lines.push_back(std::move(line));
        at = end + 1;
    }
    auto it = lines.begin();
    for (const auto& line : want) {
        const auto found = std::find(it, lines.end(), line);
        EXPECT_NE(found, lines.end()) << "missing, or out of order: " << line << "\nin:\n" << said;
        if (found != lines.end()) it = found + 1;
    }
}

// --- psd-tools -------------------------------------------------------------

bool psd_tools_installed() { return std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") == 0; }

// Per layer, bottom to top and indented by depth: kind, name, mode, opacity,
// visibility, clipping, the mask's rectangle and default, fill and lock;
// and psd-tools' own composite of the file as a PNG.
std::string psd_tools_tree(const fs::path& psd, const fs::path& png) {
    ::setenv("MESK_PEER_FILE", psd.c_str(), 1);
    ::setenv("MESK_PEER_PNG", png.c_str(), 1);
    const std::string said = output_of(R"(/usr/bin/python3 -c '
import os
from psd_tools import PSDImage
psd = PSDImage.open(os.environ["MESK_PEER_FILE"])
def walk(layers, depth):
    for l in layers:
        m = l.mask
        mask = "%d,%d,%d,%d,%d" % (m.left, m.top, m.right, m.bottom, m.background_color) if m else "-"
        fill = l.tagged_blocks.get_data(b"iOpa") if l.tagged_blocks else None
        lock = l.tagged_blocks.get_data(b"lspf") if l.tagged_blocks else None
        print("%s%s %s %s op=%d vis=%d clip=%d mask=%s fill=%s lock=%s" % (" " * depth, type(l).__name__, l.name,
              l.blend_mode.name, l.opacity, l.visible, l.clipping_layer, mask,
              "-" if fill is None else fill, "-" if not lock else "%x" % lock))
        if type(l).__name__ == "HueSaturation":
            print("%s master=%s colorize=%d" % (" " * depth, ",".join(str(v) for v in l.master), l.enable_colorization))
        if l.is_group():
            walk(l, depth + 1)
walk(psd, 0)
psd.composite(ignore_preview=True).convert("RGBA").save(os.environ["MESK_PEER_PNG"])
' 2>&1)");
    ::unsetenv("MESK_PEER_FILE");
    ::unsetenv("MESK_PEER_PNG");
    return said;
}

TEST(PeerDocuments, PsdToolsReadsOurTreeModesMasksAndComposite) {
    if (!psd_tools_installed())
        GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    Engine e = engine_of(structured_layers());
    const auto psd = scratch("structured.psd");
    ASSERT_TRUE(e.export_psd(psd.string()));
    const std::string said = psd_tools_tree(psd, scratch("structured-psd-tools.png"));
    expect_lines_in_order(said,
                          {
                              "PixelLayer Background NORMAL op=255 vis=1 clip=0 mask=- fill=- lock=-",
                              "PixelLayer Multiply MULTIPLY op=204 vis=1 clip=0 mask=- fill=- lock=-",
                              "Group Pass PASS_THROUGH op=255 vis=1 clip=0 mask=- fill=- lock=-",
                              " PixelLayer Screen SCREEN op=255 vis=1 clip=0 mask=- fill=- lock=-",
                              " PixelLayer Overlay OVERLAY op=255 vis=1 clip=0 mask=0,0,48,32,0 fill=- lock=-",
                              " Group Inner NORMAL op=179 vis=1 clip=0 mask=16,8,40,24,0 fill=- lock=-",
                              "  PixelLayer Soft Light SOFT_LIGHT op=255 vis=1 clip=0 mask=- fill=- lock=-",
                              "  PixelLayer Dodge COLOR_DODGE op=255 vis=1 clip=0 mask=- fill=128 lock=-",
                              "  PixelLayer Clipped DIFFERENCE op=255 vis=1 clip=1 mask=- fill=- lock=-",
                              "PixelLayer Hue HUE op=255 vis=1 clip=0 mask=- fill=- lock=-",
                              "PixelLayer Luminosity LUMINOSITY op=255 vis=1 clip=0 mask=- fill=- lock=80000000",
                              "PixelLayer Hidden NORMAL op=255 vis=0 clip=0 mask=- fill=- lock=-",
                              "PixelLayer Half NORMAL op=128 vis=1 clip=0 mask=- fill=- lock=-",
                              "HueSaturation Hue/Saturation NORMAL op=255 vis=1 clip=0 mask=0,0,0,0,255 fill=- lock=-",
                              " master=30,-20,0 colorize=0",
                          });

    // psd-tools draws no adjustment layer, and three things otherwise than
    // the file says: Hue by a
    // model of its own; clipped layers always blended as a group with their
    // base (the file asks for them one by one, as we draw them); and a clip
    // base's fill fading the layers clipped to it too (fill fades only the
    // base's own pixels). The picture it is shown leaves those out; the rest
    // must agree.
    auto layers = structured_layers();
    find(layers, "Hue")->visible = false;
    find(layers, "Dodge")->blend_mode = BlendMode::Normal;
    find(layers, "Dodge")->fill_opacity = 1.0f;
    find(layers, "Hue/Saturation")->visible = false;
    Engine peer_view = engine_of(std::move(layers));
    ASSERT_TRUE(peer_view.export_psd(psd.string()));
    psd_tools_tree(psd, scratch("structured-psd-tools.png"));
    const auto drawn = png_pixels(scratch("structured-psd-tools.png"));
    ASSERT_TRUE(drawn) << said;
    EXPECT_LE(largest_difference(*drawn, peer_view.composite_full()), 2);
}

// --- GIMP ------------------------------------------------------------------

bool gimp_installed() { return std::system("command -v gimp-console-2.10 >/dev/null 2>&1") == 0; }

// Runs Script-Fu in GIMP's batch mode, in a home of its own, with "@PSD@"
// and "@PNG@" standing for the two paths; what GIMP printed. The script
// reaches GIMP through the environment.
std::string gimp_batch(std::string script, const fs::path& psd, const fs::path& png) {
    for (const auto& [key, path] :
         {std::pair{std::string_view("@PSD@"), &psd}, std::pair{std::string_view("@PNG@"), &png}})
        for (auto at = script.find(key); at != std::string::npos; at = script.find(key, at))
            script.replace(at, key.size(), path->string());
    const auto home = std::filesystem::temp_directory_path() / "mesk-gimp-peer-home";
    std::filesystem::create_directories(home);
    ::setenv("MESK_GIMP_SCRIPT", script.c_str(), 1);
    ::setenv("MESK_GIMP_HOME", home.c_str(), 1);
    const std::string said = output_of(
        "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME=\"$MESK_GIMP_HOME\" timeout 300 "
        "gimp-console-2.10 -i -b \"$MESK_GIMP_SCRIPT\" -b '(gimp-quit 0)' 2>&1");
    ::unsetenv("MESK_GIMP_SCRIPT");
    ::unsetenv("MESK_GIMP_HOME");
    return said;
}

// GIMP opens `psd`, prints its layer tree top to bottom (name, group,
// mode number, opacity, visibility, whether it has a mask)
// and writes what it draws of the visible layers to `png`.
std::string gimp_reading(const fs::path& psd, const fs::path& png) {
    return gimp_batch(R"((begin
(define (walk items depth)
  (for-each
    (lambda (it)
      (let ((group (= 1 (car (gimp-item-is-group it)))))
        (gimp-message (string-append "layer " (make-string depth #\space) (car (gimp-item-get-name it))
                       " group=" (if group "1" "0")
                       " mode=" (number->string (car (gimp-layer-get-mode it)))
                       " opacity=" (number->string (round (car (gimp-layer-get-opacity it))))
                       " visible=" (number->string (car (gimp-item-get-visible it)))
                       " mask=" (if (= -1 (car (gimp-layer-get-mask it))) "0" "1")))
        (if group (walk (vector->list (cadr (gimp-item-get-children it))) (+ depth 1)))))
    items))
(let* ((img (car (gimp-file-load RUN-NONINTERACTIVE "@PSD@" "in"))))
  (walk (vector->list (cadr (gimp-image-get-layers img))) 0)
  (let ((flat (car (gimp-image-merge-visible-layers img CLIP-TO-IMAGE))))
    (file-png-save RUN-NONINTERACTIVE img flat "@PNG@" "out" 0 9 0 0 0 0 0))))
)",
                      psd, png);
}

// Where psd-tools finds our texts: the type tool's anchor of a horizontal
// text is its first baseline, where a reader that draws the text again puts
// the foot of its capitals; ours stand on it, for every size and place.
TEST(PeerDocuments, PsdToolsFindsOurTextsOnTheBaselineWeDrawThemOn) {
    if (!psd_tools_installed())
        GTEST_SKIP() << "python3-psd-tools is not installed: our files are not checked through it";
    install_vector_text_hooks();
    constexpr std::uint32_t W = 200, H = 160;
    Engine e = make_engine(W, H, false);
    ASSERT_TRUE(e.load_font(text::kDefaultFontName, text::default_font_bytes()));
    const struct {
        float size, x, y;
        protocol::TextAlignment alignment;
    } texts[] = {{12.0f, 4.0f, 2.0f, protocol::TextAlignment::Left},
                 {24.0f, 100.0f, 30.5f, protocol::TextAlignment::Center},
                 {40.0f, 196.0f, 90.25f, protocol::TextAlignment::Right}};
    for (const auto& t : texts)
        ASSERT_NE(
            e.create_text_layer("HIH", text::kDefaultFontName, t.size, t.x, t.y, protocol::pack_color({0, 0, 0, 255}),
                                0.0f, t.alignment, protocol::TextOrientation::Horizontal, {}),
            0u);
    const auto psd = scratch("text-baselines.psd");
    ASSERT_TRUE(e.export_psd(psd.string()));
    ::setenv("MESK_PEER_FILE", psd.c_str(), 1);
    const std::string said = output_of(R"(/usr/bin/python3 -c '
import os
from psd_tools import PSDImage
for l in PSDImage.open(os.environ["MESK_PEER_FILE"]).descendants():
    if l.kind == "type":
        print("%.3f %d %d" % (l.transform[5], l.bbox[1], l.bbox[3]))
' 2>&1)");
    ::unsetenv("MESK_PEER_FILE");
    std::vector<std::array<double, 3>> found;  // baseline, bounding box top and bottom
    for (std::size_t at = 0; at < said.size();) {
        std::array<double, 3> v{};
        int used = 0;
        if (std::sscanf(said.c_str() + at, "%lf %lf %lf\n%n", &v[0], &v[1], &v[2], &used) != 3 || used == 0) break;
        found.push_back(v);
        at += static_cast<std::size_t>(used);
    }
    ASSERT_EQ(found.size(), std::size(texts)) << said;
    for (std::size_t k = 0; k < found.size(); ++k) {
        SCOPED_TRACE(::testing::Message() << "size " << texts[k].size);
        // The rows our layer draws ink on: the capitals' top and foot.
        const Layer& l = e.document.layers[k + 1];
        int top = -1, foot = -1;
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                if ((l.get_pixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) >> 24) > 127) {
                    if (top < 0) top = static_cast<int>(y);
                    foot = static_cast<int>(y);
                }
        ASSERT_GE(top, 0);
        std::printf("psd-tools: text of size %g on baseline %.3f, box rows %g..%g; ours drawn on rows %d..%d\n",
                    static_cast<double>(texts[k].size), found[k][0], found[k][1], found[k][2], top, foot);
        EXPECT_NEAR(found[k][0], foot + 1, 1.0);
        EXPECT_LE(found[k][1], top);
        EXPECT_GE(found[k][2], foot + 1);
    }
}

TEST(PeerDocuments, GimpOpensOurPsdWithItsTreeModesAndMasksAndDrawsItAsWeDo) {
    if (!gimp_installed()) GTEST_SKIP() << "GIMP is not installed: our files are not checked in it";
    Engine e = engine_of(structured_layers());
    const auto psd = scratch("structured-gimp.psd");
    const auto png = scratch("structured-gimp.png");
    ASSERT_TRUE(e.export_psd(psd.string()));
    const std::string said = gimp_reading(psd, png);
    // GIMP warned about every layer of our files (a layer version under
    // the least it takes for a sound record).
    EXPECT_EQ(said.find("Invalid"), std::string::npos) << said;
    // GIMP's modes: 28 normal, 30 multiply, 31 screen, 23 overlay, 45 soft
    // light, 42 dodge, 32 difference, 24 hue, 27 lightness, 61 pass-through.
    // It keeps a clipped layer clipped by putting it in a group of its own
    // with its base.
    expect_lines_in_order(said, {
                                    "layer Half group=0 mode=28 opacity=50.0 visible=1 mask=0",
                                    "layer Hidden group=0 mode=28 opacity=100.0 visible=0 mask=0",
                                    "layer Luminosity group=0 mode=27 opacity=100.0 visible=1 mask=0",
                                    "layer Hue group=0 mode=24 opacity=100.0 visible=1 mask=0",
                                    "layer Pass group=1 mode=61 opacity=100.0 visible=1 mask=0",
                                    "layer  Inner group=1 mode=28 opacity=70.0 visible=1 mask=1",
                                    "layer    Clipped group=0 mode=32 opacity=100.0 visible=1 mask=0",
                                    "layer    Dodge group=0 mode=42 opacity=100.0 visible=1 mask=0",
                                    "layer   Soft Light group=0 mode=45 opacity=100.0 visible=1 mask=0",
                                    "layer  Overlay group=0 mode=23 opacity=100.0 visible=1 mask=1",
                                    "layer  Screen group=0 mode=31 opacity=100.0 visible=1 mask=0",
                                    "layer Multiply group=0 mode=30 opacity=80.0 visible=1 mask=0",
                                    "layer Background group=0 mode=28 opacity=100.0 visible=1 mask=0",
                                });

    // GIMP has no fill opacity and no adjustment layers, and blends overlay,
    // soft light, dodge, hue and luminosity by formulas of its own: the
    // picture it is shown has those layers Normal at full fill, and no
    // adjustment. Groups, pass-through, both masks, clipping, opacity and
    // the hidden layer must draw as ours do.
    auto layers = structured_layers();
    for (auto& l : layers)
        if (l.blend_mode != BlendMode::Multiply && l.blend_mode != BlendMode::Screen &&
            l.blend_mode != BlendMode::Difference && l.blend_mode != BlendMode::PassThrough)
            l.blend_mode = BlendMode::Normal;
    find(layers, "Dodge")->fill_opacity = 1.0f;
    find(layers, "Hue/Saturation")->visible = false;
    Engine peer_view = engine_of(std::move(layers));
    ASSERT_TRUE(peer_view.export_psd(psd.string()));
    const std::string again = gimp_reading(psd, png);
    const auto drawn = png_pixels(png);
    ASSERT_TRUE(drawn) << again;
    EXPECT_LE(largest_difference(*drawn, peer_view.composite_full()), 2);
}

// --- Krita -----------------------------------------------------------------

TEST(PeerDocuments, KritaDrawsOurPsdAndKraAsWeDo) {
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
    // What Krita cannot show is left out of the picture each file gives it:
    // from a PSD, Krita reads no clipping, no fill opacity, no opacity of a
    // group and draws no adjustment layer; in a KRA, a clipped layer whose
    // base is not the lowest of its group is kept in an attribute of our own
    // only (Krita's inherit alpha would take in every layer below it). The
    // KRA's Hue/Saturation layer is Krita's own filter layer, and drawn.
    struct Case {
        const char* file;
        bool group_opacity, fill, adjustment;
    };
    for (const Case c : {Case{"krita-view.psd", false, false, false}, Case{"krita-view.kra", true, true, true}}) {
        SCOPED_TRACE(c.file);
        auto layers = structured_layers();
        find(layers, "Clipped")->clipping_mask = false;
        if (!c.group_opacity) find(layers, "Inner")->opacity = 1.0f;
        if (!c.fill) find(layers, "Dodge")->fill_opacity = 1.0f;
        if (!c.adjustment) find(layers, "Hue/Saturation")->visible = false;
        Engine e = engine_of(std::move(layers));
        const auto path = scratch(c.file);
        ASSERT_TRUE(std::string_view(c.file).ends_with(".psd") ? e.export_psd(path.string()) : e.export_kra(path));
        const auto drawn = mesk::testing::krita_render(path, mesk::testing::KritaRoad::Scripted);
        ASSERT_TRUE(drawn);
        ASSERT_FALSE(drawn->rgba.empty()) << drawn->log;
        PixelBytes theirs;
        theirs.assign_bytes(drawn->rgba);
        EXPECT_LE(largest_difference(theirs, e.composite_full()), 3);
    }
}

// --- Files the peers write -------------------------------------------------

// Our layer tree, bottom to top: name, group, mode, opacity byte,
// visibility, lock, whether a mask is there, and the group's name.
std::vector<std::string> tree_of(const Engine& e) {
    std::vector<std::string> out;
    for (const auto& l : e.document.layers) {
        std::string parent = "-";
        for (const auto& p : e.document.layers)
            if (l.parent_id && p.id == *l.parent_id) parent = p.name;
        out.push_back(fmt::format("{} in {}: {} {} op={} vis={} lock={} mask={}", l.name, parent,
                                  l.layer_type == LayerType::Group ? "group" : "layer",
                                  blend::blend_mode_name(l.blend_mode), std::lround(l.opacity * 255.0f), int(l.visible),
                                  int(l.locked), l.mask ? 1 : 0));
    }
    return out;
}

TEST(PeerDocuments, APsdGimpWritesOpensWithItsTreeAndAsGimpDrawsIt) {
    if (!gimp_installed()) GTEST_SKIP() << "GIMP is not installed: its files are not checked here";
    const auto psd = scratch("from-gimp.psd");
    const auto png = scratch("from-gimp.png");
    // Legacy modes, which GIMP blends as other editors do; an Overlay of the
    // current kind, which also matches; masks on a layer and on a group.
    const std::string said = gimp_batch(R"((begin
(define (rect img layer x y w h r g b)
  (gimp-image-select-rectangle img CHANNEL-OP-REPLACE x y w h)
  (gimp-context-set-foreground (list r g b))
  (gimp-drawable-edit-fill layer FILL-FOREGROUND)
  (gimp-selection-none img))
(define (add img parent name mode x y w h r g b)
  (let ((l (car (gimp-layer-new img 48 32 RGBA-IMAGE name 100 mode))))
    (gimp-image-insert-layer img l parent 0)
    (rect img l x y w h r g b)
    l))
(let* ((img (car (gimp-image-new 48 32 RGB)))
       (bg (car (gimp-layer-new img 48 32 RGB-IMAGE "Background" 100 LAYER-MODE-NORMAL-LEGACY))))
  (gimp-image-insert-layer img bg 0 0)
  (gimp-context-set-foreground '(0 0 0))
  (gimp-context-set-background '(255 255 255))
  (gimp-drawable-edit-gradient-fill bg GRADIENT-LINEAR 0 FALSE 1 0 TRUE 0 0 47 0)
  (gimp-layer-set-opacity (add img 0 "Multiply" LAYER-MODE-MULTIPLY-LEGACY 4 4 24 16 200 80 40) 80)
  (let ((outer (car (gimp-layer-group-new img)))
        (inner (car (gimp-layer-group-new img))))
    (gimp-image-insert-layer img outer 0 0)
    (gimp-item-set-name outer "Outer")
    (gimp-layer-set-mode outer LAYER-MODE-PASS-THROUGH)
    (add img outer "Screen" LAYER-MODE-SCREEN-LEGACY 10 2 30 12 30 120 220)
    (let* ((ov (add img outer "Overlay" LAYER-MODE-OVERLAY 0 0 48 32 60 200 90))
           (m (car (gimp-layer-create-mask ov ADD-MASK-WHITE))))
      (gimp-layer-add-mask ov m)
      (rect img m 0 0 24 32 0 0 0))
    (gimp-image-insert-layer img inner outer 0)
    (gimp-item-set-name inner "Inner")
    (gimp-layer-set-opacity inner 70)
    (add img inner "Difference" LAYER-MODE-DIFFERENCE-LEGACY 20 10 26 20 90 60 200)
    (gimp-item-set-visible (add img inner "Hidden" LAYER-MODE-NORMAL-LEGACY 0 0 48 32 255 0 0) FALSE)
    (let ((m (car (gimp-layer-create-mask inner ADD-MASK-WHITE))))
      (gimp-layer-add-mask inner m)
      (rect img m 24 0 24 32 128 128 128)))
  (add img 0 "Lighten" LAYER-MODE-LIGHTEN-ONLY-LEGACY 30 0 18 20 0 200 100)
  (gimp-layer-set-opacity (add img 0 "Half" LAYER-MODE-NORMAL-LEGACY 36 20 12 12 10 10 10) 50)
  (file-psd-save RUN-NONINTERACTIVE img bg "@PSD@" "out" 1 0)
  (let ((flat (car (gimp-image-merge-visible-layers img CLIP-TO-IMAGE))))
    (file-png-save RUN-NONINTERACTIVE img flat "@PNG@" "out" 0 9 0 0 0 0 0))))
)",
                                        psd, png);
    const auto drawn = png_pixels(png);
    ASSERT_TRUE(drawn) << said;
    Engine e = make_engine(4, 4, true);
    ASSERT_TRUE(e.import_psd(psd.string()));
    EXPECT_EQ(tree_of(e), (std::vector<std::string>{
                              "Background in -: layer Normal op=255 vis=1 lock=0 mask=0",
                              "Multiply in -: layer Multiply op=204 vis=1 lock=0 mask=0",
                              "Screen in Outer: layer Screen op=255 vis=1 lock=0 mask=0",
                              "Overlay in Outer: layer Overlay op=255 vis=1 lock=0 mask=1",
                              "Difference in Inner: layer Difference op=255 vis=1 lock=0 mask=0",
                              "Hidden in Inner: layer Normal op=255 vis=0 lock=0 mask=0",
                              "Inner in Outer: group Normal op=179 vis=1 lock=0 mask=1",
                              "Outer in -: group PassThrough op=255 vis=1 lock=0 mask=0",
                              "Lighten in -: layer Lighten op=255 vis=1 lock=0 mask=0",
                              "Half in -: layer Normal op=128 vis=1 lock=0 mask=0",
                          }));
    EXPECT_LE(largest_difference(*drawn, e.composite_full()), 2);
}

// Krita builds a document (masks excepted: its scripting crashes on saving
// a mask it made) and saves it as KRA and PSD; it then opens our own file
// with masks on a layer and on a group and saves that as KRA and PSD too.
constexpr const char* kKritaWrites = R"(import os, time
from krita import Krita, InfoObject
from PyQt5.QtCore import QCoreApplication

W, H = 48, 32

def pump(rounds):
    for _ in range(rounds):
        QCoreApplication.processEvents()
        time.sleep(0.02)

def rect(x0, y0, x1, y1, rgba):
    out = bytearray(W * H * 4)
    r, g, b, a = rgba
    for y in range(y0, y1):
        for x in range(x0, x1):
            o = (y * W + x) * 4
            out[o:o + 4] = bytes([b, min(255, g + 2 * y), min(255, r + x), a])
    return bytes(out)

def layer(doc, name, mode, box, rgba, opacity=255):
    n = doc.createNode(name, "paintlayer")
    n.setPixelData(rect(*box, rgba), 0, 0, W, H)
    n.setBlendingMode(mode)
    n.setOpacity(opacity)
    return n

def save(doc, out):
    pump(20)
    doc.waitForDone()
    doc.refreshProjection()
    doc.waitForDone()
    pump(20)
    for ext in ("png", "kra", "psd"):
        doc.exportImage(out + "." + ext, InfoObject())
        doc.waitForDone()

def main(args=None):
    app = Krita.instance()
    doc = app.createDocument(W, H, "peer", "RGBA", "U8", "", 72.0)
    doc.setBatchmode(True)
    root = doc.rootNode()
    for c in root.childNodes():
        root.removeChildNode(c)
    bg = doc.createNode("Background", "paintlayer")
    px = bytearray(W * H * 4)
    for y in range(H):
        for x in range(W):
            px[(y * W + x) * 4:(y * W + x) * 4 + 4] = bytes([128, y * 255 // (H - 1), x * 255 // (W - 1), 255])
    bg.setPixelData(bytes(px), 0, 0, W, H)
    mul = layer(doc, "Multiply", "multiply", (4, 4, 28, 20), (200, 80, 40, 255), 204)
    outer = doc.createGroupLayer("Pass")
    outer.setPassThroughMode(True)
    scr = layer(doc, "Screen", "screen", (10, 2, 40, 14), (30, 120, 220, 255))
    ov = layer(doc, "Overlay", "overlay", (0, 0, W, H), (60, 200, 90, 255))
    inner = doc.createGroupLayer("Inner")
    inner.setOpacity(179)
    soft = layer(doc, "Soft Light", "soft_light", (0, 16, 24, H), (240, 200, 30, 255))
    dodge = layer(doc, "Dodge", "dodge", (20, 10, 46, 30), (90, 60, 200, 255))
    diff = layer(doc, "Difference", "diff", (0, 0, W, H), (200, 180, 255, 255))
    hidden = layer(doc, "Hidden", "normal", (0, 0, W, H), (255, 0, 0, 255))
    hidden.setVisible(False)
    hue = layer(doc, "Hue", "hue", (30, 0, W, 20), (0, 200, 100, 255))
    luma = layer(doc, "Luminosity", "luminize", (0, 22, 16, H), (250, 250, 250, 255))
    luma.setLocked(True)
    half = layer(doc, "Half", "normal", (36, 20, W, H), (10, 10, 10, 160), 128)
    root.setChildNodes([bg, mul, outer, hue, luma, hidden, half])
    outer.setChildNodes([scr, ov, inner])
    inner.setChildNodes([soft, dodge, diff])
    save(doc, os.environ["MESK_PEER_OUT"])
    doc.close()
    ours = app.openDocument(os.environ["MESK_PEER_IN"])
    ours.setBatchmode(True)
    save(ours, os.environ["MESK_PEER_OUT"] + "-again")
    ours.close()
)";

TEST(PeerDocuments, KraAndPsdKritaWritesOpenWithTheirTreeAndAsKritaDrawsThem) {
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: its files are not checked here";
    auto layers = structured_layers();
    // Krita's own road for what it cannot hold: no clipping in its files,
    // and fill opacity folded into the layer's.
    find(layers, "Clipped")->clipping_mask = false;
    find(layers, "Dodge")->fill_opacity = 1.0f;
    Engine ours = engine_of(std::move(layers));
    ASSERT_TRUE(ours.export_kra(scratch("for-krita.kra")));
    const auto out = scratch("from-krita");
    const auto said = mesk::testing::krita_script(
        "mesk_peer_writes", kKritaWrites,
        {{"MESK_PEER_OUT", out.string()}, {"MESK_PEER_IN", scratch("for-krita.kra").string()}});
    ASSERT_TRUE(said);

    const std::vector<std::string> made = {
        "Background in -: layer Normal op=255 vis=1 lock=0 mask=0",
        "Multiply in -: layer Multiply op=204 vis=1 lock=0 mask=0",
        "Screen in Pass: layer Screen op=255 vis=1 lock=0 mask=0",
        "Overlay in Pass: layer Overlay op=255 vis=1 lock=0 mask=0",
        "Soft Light in Inner: layer SoftLight op=255 vis=1 lock=0 mask=0",
        "Dodge in Inner: layer ColorDodge op=255 vis=1 lock=0 mask=0",
        "Difference in Inner: layer Difference op=255 vis=1 lock=0 mask=0",
        "Inner in Pass: group Normal op=179 vis=1 lock=0 mask=0",
        "Pass in -: group PassThrough op=255 vis=1 lock=0 mask=0",
        "Hue in -: layer Hue op=255 vis=1 lock=0 mask=0",
        "Luminosity in -: layer Luminosity op=255 vis=1 lock=1 mask=0",
        "Hidden in -: layer Normal op=255 vis=0 lock=0 mask=0",
        "Half in -: layer Normal op=128 vis=1 lock=0 mask=0",
    };
    std::vector<std::string> again = tree_of(ours);
    struct Case {
        std::string file, png;
        std::vector<std::string> tree;
    };
    // Krita writes no lock to a PSD.
    auto made_psd = made;
    made_psd[10] = "Luminosity in -: layer Luminosity op=255 vis=1 lock=0 mask=0";
    auto again_psd = again;
    for (auto& line : again_psd) {
        if (line.starts_with("Luminosity ")) line = "Luminosity in -: layer Luminosity op=255 vis=1 lock=0 mask=0";
    }
    const std::string base = out.string();
    for (const Case& c : {Case{base + ".kra", base + ".png", made}, Case{base + ".psd", base + ".png", made_psd},
                          Case{base + "-again.kra", base + "-again.png", again},
                          Case{base + "-again.psd", base + "-again.png", again_psd}}) {
        SCOPED_TRACE(c.file);
        const auto drawn = png_pixels(c.png);
        ASSERT_TRUE(drawn) << *said;
        Engine e = make_engine(4, 4, true);
        if (c.file.ends_with(".kra")) {
            ASSERT_TRUE(e.import_kra(c.file));
        } else {
            ASSERT_TRUE(e.import_psd(c.file));
        }
        EXPECT_EQ(tree_of(e), c.tree);
        EXPECT_LE(largest_difference(*drawn, e.composite_full()), 3);
    }
}

}  // namespace
}  // namespace mesk::engine_api
