/*
 * Writes the start-up log records and chooses the interface font. The log functions check which
 * targets are enabled before they build any costly text. For the font, the installed faces are
 * first listed through Fontconfig into plain records, and a separate selection step then picks
 * from those records and reads the chosen files through a callback. That split lets the selection
 * run on any list of faces, without Fontconfig or the disk.
 */
#include "startup/startup.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/support/files.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/text.hpp>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace mesk::ordra_gui {

namespace {
constexpr std::string_view kMainTarget = "mesk";
constexpr std::string_view kTabletTarget = "mesk_ordra_gui::io::tablet";

// An unset variable (null from getenv) and one that is not valid UTF-8 both become "<default>". A
// variable set to nothing stays an empty string, so the record can tell it from an unset one.
std::string env_or_default(const char* value) {
    if (!value) return "<default>";
    std::string_view v(value);
    if (!text::is_valid_utf8(v)) return "<default>";
    return std::string(v);
}
}  // namespace

std::string renderer_diagnostics_text(const char* platform, const char* gl_implementation, const char* gpu_choice) {
    return "renderer diagnostics enabled: QT_QPA_PLATFORM=" + env_or_default(platform) +
           " QT_OPENGL=" + env_or_default(gl_implementation) + " DRI_PRIME=" + env_or_default(gpu_choice) +
           ". Check the OpenGL renderer that the toolkit reports at start-up to verify that a hardware adapter was "
           "chosen.";
}

void write_startup_records() {
    // Returns only when both targets are filtered out; one enabled target is enough to go on.
    if (!log::enabled(log::Level::Info, kMainTarget) && !log::enabled(log::Level::Info, ordra_canvas_core::perf::kLogTarget))
        return;
    log::info(kMainTarget, "Starting MESK Ordra GUI");
    log::info(kMainTarget, "Engine linked statically: {}", kEngineVersion);
    // The text is an argument and so would be built before log::info could filter it; the check
    // keeps that work from being done for nothing.
    if (ordra_canvas_core::perf::is_enabled() && log::enabled(log::Level::Info, ordra_canvas_core::perf::kLogTarget))
        log::info(ordra_canvas_core::perf::kLogTarget, "{}",
                  renderer_diagnostics_text(std::getenv("QT_QPA_PLATFORM"), std::getenv("QT_OPENGL"),
                                            std::getenv("DRI_PRIME")));
}

void start_pen_listeners() {
    // Pen input is read through the window events on this platform; the
    // device listeners are not built.
    log::info(kTabletTarget, "[tablet] evdev listener disabled (feature tablet-evdev not enabled or not Linux)");
    log::info(kTabletTarget, "[tablet] MT evdev listener disabled (feature tablet-evdev not enabled or not Linux)");
}

UiFont resolve_ui_font_from(const std::vector<FontFace>& faces,
                            std::optional<std::vector<std::uint8_t>> (*read)(const std::string& file)) {
    // Folds only A to Z, so the comparison does not depend on the locale; bytes outside ASCII must
    // match exactly.
    auto iequals = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                   return lower(x) == lower(y);
               });
    };
    std::vector<const FontFace*> candidates;
    for (const FontFace& f : faces)
        if (f.upright && iequals(f.family, "Segoe UI")) candidates.push_back(&f);
    UiFont out;
    if (candidates.empty()) return out;
    // Distance to the nearer of the two wanted weights: 400 and 500 give 0, 600 gives 100, 300
    // gives 100.
    auto distance = [](const FontFace* f) { return std::min(std::abs(f->weight - 400), std::abs(f->weight - 500)); };
    // The stable sort keeps database order between equally near faces, so the front face, which
    // also supplies the family spelling, is predictable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const FontFace* a, const FontFace* b) { return distance(a) < distance(b); });
    out.family = candidates.front()->family;
    // The strict comparison keeps the earlier candidate on a tie. With weights 400 and 700, both
    // targets choose 400, since 500 is 100 away from 400 but 200 from 700.
    for (int target : {400, 500}) {
        const FontFace* best = candidates.front();
        for (const FontFace* f : candidates)
            if (std::abs(f->weight - target) < std::abs(best->weight - target)) best = f;
        auto bytes = read(best->file);
        // An unreadable file only drops its own weight; the family stays set even if no file could
        // be read.
        if (!bytes) continue;
        // Compares contents rather than paths, so one face chosen for both targets, or two
        // identical copies, is stored once.
        if (std::find(out.files.begin(), out.files.end(), *bytes) != out.files.end()) continue;
        out.files.push_back(std::move(*bytes));
    }
    return out;
}

// If Fontconfig cannot start, the list stays empty and so does the result.
UiFont resolve_ui_font() {
    std::vector<FontFace> faces;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr);
        // The empty pattern matches every font of the current configuration; the object set limits
        // which properties come back.
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            // These values stand when the face lacks the property, because the getters write only
            // on a match.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            FcChar8* family = nullptr;
            // A face can carry several family names, for instance one per language. Each becomes
            // its own record, so a match on any of them finds the face.
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
                faces.push_back(FontFace{reinterpret_cast<const char*>(family), reinterpret_cast<const char*>(file),
                                         static_cast<int>(FcWeightToOpenType(weight)), slant == FC_SLANT_ROMAN});
        }
        // The strings read above belong to the set's patterns; they were copied into the records,
        // so the set can go now.
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    // The lambda must stay without captures to convert to the plain function pointer the selection
    // takes. A read error becomes nullopt, which skips that file.
    return resolve_ui_font_from(faces, [](const std::string& file) -> std::optional<std::vector<std::uint8_t>> {
        auto bytes = files::read_file(file, 64ull << 20);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    });
}

}  // namespace mesk::ordra_gui
