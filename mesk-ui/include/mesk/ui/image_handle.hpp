#pragma once
// Pixel and SVG sources for the image and svg elements. A handle has an
// identity from a process-wide counter; copies share identity and data, so
// the renderer can keep one decoded texture per identity.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ui {

struct RgbaPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bytes;  // straight-alpha RGBA8, rows top to bottom
};

std::uint64_t next_handle_id();

class ImageHandle {
public:
    ImageHandle() = default;
    // Nothing when the byte count is not width x height x 4.
    static std::optional<ImageHandle> from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes);

    std::uint64_t id() const { return id_; }
    const RgbaPixels* pixels() const { return pixels_.get(); }
    std::weak_ptr<const RgbaPixels> weak_pixels() const { return pixels_; }
    std::uint32_t width() const { return pixels_ ? pixels_->width : 0; }
    std::uint32_t height() const { return pixels_ ? pixels_->height : 0; }
    friend bool operator==(const ImageHandle& a, const ImageHandle& b) { return a.id_ == b.id_; }

private:
    std::uint64_t id_ = 0;
    std::shared_ptr<const RgbaPixels> pixels_;
};

class SvgHandle {
public:
    SvgHandle() = default;
    static SvgHandle from_memory(std::string bytes);

    std::uint64_t id() const { return id_; }
    const std::string& bytes() const;
    friend bool operator==(const SvgHandle& a, const SvgHandle& b) { return a.id_ == b.id_; }

private:
    std::uint64_t id_ = 0;
    std::shared_ptr<const std::string> bytes_;
};

}  // namespace mesk::ui
