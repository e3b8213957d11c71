#pragma once
// Hostile inputs that tests generate double as seeds of the fuzz targets: run
// the tests with MESK_WRITE_SEEDS=1 and keep_seed writes each one into its
// target's corpus folder in the source tree (a path relative to the
// component's folder, where tests run), so the seeds always come from the
// generators. Their names start with "hostile-", so a test that replays a
// corpus folder as files that must open can pass them by. Without the
// variable it does nothing.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace mesk::testing {

inline void keep_seed(const std::filesystem::path& corpus, std::string_view name, std::span<const std::uint8_t> bytes) {
    if (!std::getenv("MESK_WRITE_SEEDS")) return;
    std::filesystem::create_directories(corpus);
    std::ofstream out(corpus / ("hostile-" + std::string(name)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void keep_seed(const std::filesystem::path& corpus, std::string_view name, std::string_view text) {
    keep_seed(corpus, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace mesk::testing
