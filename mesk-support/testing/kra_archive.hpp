#pragma once
// Small KRA archives for the tests, deflated as a KRA writer stores them and
// the same bytes on every run. Header only: a test that includes it links
// libzip.

#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace mesk::testing {

// The archive's bytes: each entry's name and content, in order.
inline std::vector<std::uint8_t> kra_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    namespace fs = std::filesystem;
    const fs::path p = fs::temp_directory_path() / ("mesk-test-archive-" + std::to_string(::getpid()) + ".kra");
    int err = 0;
    zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(za, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        const zip_int64_t at = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(at), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(at), 1'700'000'000, 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(p);
    return out;
}

}  // namespace mesk::testing
