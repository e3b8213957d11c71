#pragma once
// Shared helpers of the picture tests: the reference picture, fixture files
// and a scratch folder that stands in for the home folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mesk/io/rgba_image.hpp"

namespace mesk::io::test {

// The 8x8 picture the committed fixtures were made from: a colour ramp whose
// alpha is 255 in rows 0-3, 128 in rows 4-5 and 0 in rows 6-7.
RgbaImage reference_picture();
// The same picture with every alpha at 255.
RgbaImage opaque_reference();
// The same picture flattened onto white, as JPEG writes it.
RgbaImage on_white_reference();

std::vector<std::uint8_t> read_fixture(const std::string& name);
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Largest difference of any colour channel (and of alpha when asked) between
// two pictures of the same size; pixels whose alpha is 0 in `expected` only
// count for alpha, since their colour may be anything.
int max_difference(const RgbaImage& expected, const RgbaImage& actual, bool with_alpha = true);

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace mesk::io::test
