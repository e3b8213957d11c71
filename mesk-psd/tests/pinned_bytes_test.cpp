// Pins what the importer makes of the sample files: every layer's name,
// pixels and mask, whatever order or threads the decoding uses.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mesk/psd/psd_import.hpp"

namespace mesk::psd {
namespace {

std::uint64_t mix(std::uint64_t h, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
    return (h ^ bytes.size()) * 0x100000001b3ULL;
}

TEST(PsdPinnedBytes, ImportedLayersKeepTheirExactBytes) {
    const std::string dir = MESK_TEST_DATA_DIR;
    std::vector<std::uint64_t> got;
    for (const char* name : {"ag_features.psd", "im_layers8.psd", "im_layers16.psd", "im_layers16_raw.psd",
                             "im_multiply.psd"}) {
        SCOPED_TRACE(name);
        auto r = import_psd_file(dir + "/" + name);
        if (!r) {
            got.push_back(0);
            continue;
        }
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (const auto& l : r->layers) {
            h = mix(h, std::span(reinterpret_cast<const std::uint8_t*>(l.name.data()), l.name.size()));
            // A layer without pixels stands for the transparent canvas the
            // document gives it: the hash is that of the document opened.
            h = mix(h, l.pixels.empty() ? std::vector<std::uint8_t>(std::size_t{l.width} * l.height * 4, 0)
                                        : std::vector<std::uint8_t>(l.pixels.begin(), l.pixels.end()));
            if (l.mask) h = mix(h, *l.mask);
        }
        got.push_back(h);
    }
    EXPECT_EQ(got, (std::vector<std::uint64_t>{16393464720486853858ULL, 616160275300861749ULL, 656913189772452529ULL,
                                               656913189772452529ULL, 9269514294936385013ULL}));
}

}  // namespace
}  // namespace mesk::psd
