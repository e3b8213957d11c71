// The colours and recent-files readers over arbitrary file contents (the
// first byte picks the file): the saved state or the defaults, never a crash.
// The application settings file has no reader of its own yet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "persist/persisted_files.hpp"

namespace {
std::filesystem::path g_folder;
}  // namespace

// The readers look in the application's folder: here a private one. (This
// program is built from the readers' sources alone, without the rest of the
// application.)
std::filesystem::path mesk::ordra_gui::config_dir() { return g_folder; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/mesk-persisted-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    g_folder = folder;
    ::setenv("MESK_LOG", "off", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mesk::ordra_gui;
    if (size == 0) return 0;
    const bool colours = data[0] & 1;
    const auto path = config_dir() / (colours ? "colors.json" : "recent_files.json");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (colours) {
        auto loaded = load_persisted_colors();
        if (loaded && loaded->recent.size() > (size / 4) + 1) __builtin_trap();
    } else {
        auto loaded = load_recent_files();
        (void)loaded;
    }
    return 0;
}
