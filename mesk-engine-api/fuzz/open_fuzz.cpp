// The engine's whole open of arbitrary bytes: the reader their first bytes
// name (PSD, KRA, native document, else a picture), the adoption of the
// document with its tiles and the memory booked for them, and the first
// composite. It must fail with a text or open, never crash, and cost no more
// than the process's memory account allows: the account is held to the
// editor's limits in `make fuzz` and to a small budget in the suite's replay
// (fuzz_budget.hpp).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_budget.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/io/picture_format.hpp"
#include "mesk/support/memory.hpp"

namespace {

std::string_view extension_of(const std::uint8_t* data, std::size_t size) {
    const auto starts = [&](const char* magic) {
        const std::size_t n = std::strlen(magic);
        return size >= n && std::memcmp(data, magic, n) == 0;
    };
    if (starts("8BPS")) return "psd";
    if (starts("PK")) return "kra";
    if (starts("MESK")) return "mesk";
    // A picture by its signature, under the first extension its format is read under.
    const auto format = mesk::io::guess_format(data, size).value_or(mesk::io::ImageFormat::Tga);
    const mesk::io::PictureFormat* row = mesk::io::find_picture_format(format);
    return row ? row->load.front() : std::string_view("tga");
}

// Where the inputs are written: the readers take paths.
const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "mesk-open-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) __builtin_trap();
        // An engine seeds its custom shapes folder in the home on creation.
        ::setenv("HOME", tmpl.c_str(), 1);
        ::setenv("XDG_DATA_HOME", tmpl.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = scratch() / ("input." + std::string(extension_of(data, size)));
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size != 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
        std::fclose(f);
    } else {
        __builtin_trap();
    }
    // Whatever the process holds now, an open may take the picture budget more.
    mesk::memory::Account::process().set_limit(mesk::memory::resident_bytes() + mesk::fuzz::picture_budget());
    auto engine = mesk::engine_api::Engine::create("Fuzz", 1, 1, true);
    if (!engine) __builtin_trap();
    if (auto opened = engine->open_file(path)) {
        const auto& doc = engine->document;
        if (doc.width == 0 || doc.height == 0) __builtin_trap();
        (void)engine->render_composite_region();
    } else if (opened.error().empty()) {
        __builtin_trap();  // a failure always says why
    }
    return 0;
}
