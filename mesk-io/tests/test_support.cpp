/*
 * Builds the expected pictures in code and compares decoded ones against them, with byte-level
 * file access and a temporary home folder for the tests. The opaque and on-white pictures are both
 * derived from the reference picture, so a change to its ramp or alpha bands changes all three.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace mesk::io::test {

RgbaImage reference_picture() {
    RgbaImage img{8, 8, mesk::PixelBytes(8 * 8 * 4, 0)};
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            std::uint8_t* p = img.pixels.data() + (y * 8 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 32);
            p[1] = static_cast<std::uint8_t>(y * 32);
            p[2] = static_cast<std::uint8_t>(255 - x * 16);
            // At x = 7, y = 5 the pixel is 224, 160, 143 with alpha 128.
            p[3] = y < 4 ? 255 : (y < 6 ? 128 : 0);
        }
    return img;
}

RgbaImage opaque_reference() {
    RgbaImage img = reference_picture();
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

RgbaImage on_white_reference() {
    RgbaImage img = reference_picture();
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        const int a = img.pixels[i + 3];
        // Adding 127 before the division rounds to nearest: a channel of 0 at alpha 128 gives
        // 32512 / 255 = 127. Alpha 0 gives 255 and alpha 255 keeps the value.
        for (std::size_t c = 0; c < 3; ++c) img.pixels[i + c] = static_cast<std::uint8_t>((img.pixels[i + c] * a + 255 * (255 - a) + 127) / 255);
        img.pixels[i + 3] = 255;
    }
    return img;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which read_fixture reports as missing.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> read_fixture(const std::string& name) {
    auto bytes = read_bytes(std::filesystem::path(MESK_TEST_DATA_DIR) / name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int max_difference(const RgbaImage& expected, const RgbaImage& actual, bool with_alpha) {
    if (expected.width != actual.width || expected.height != actual.height ||
        actual.pixels.size() != expected.pixels.size())
        return 1000;
    int worst = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); i += 4) {
        const bool clear = expected.pixels[i + 3] == 0;
        for (int c = 0; c < 4; ++c) {
            if (c == 3 && !with_alpha) continue;
            // Without alpha, the colours of clear pixels are compared too.
            if (c < 3 && clear && with_alpha) continue;
            worst = std::max(worst, std::abs(int(expected.pixels[i + c]) - int(actual.pixels[i + c])));
        }
    }
    return worst;
}

ScratchDir::ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("mesk-io-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace mesk::io::test
