#pragma once
// The clipboard as widgets and tasks see it: text, and RGBA8 images (straight
// alpha, rows top to bottom). A window backs it with the system clipboard,
// which is used on the GUI thread only (by widgets, and by the tasks of
// Task::clipboard); headless runtimes and tests use MemoryClipboard.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mesk::ui {

// An image as the clipboard gives it. MESK's own clipboards always give
// width x height x 4 bytes; other facilities may not, so readers check.
struct ClipboardImage {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The text; empty when the clipboard holds none.
    virtual std::string read() = 0;
    virtual void write(std::string text) = 0;
    // The image, or why there is none.
    virtual std::expected<ClipboardImage, std::string> read_image() = 0;
    // Puts an image of width x height x 4 bytes on the clipboard (replacing
    // any text), or says why not.
    virtual std::expected<void, std::string> write_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height) = 0;
};

// The image bytes a width x height RGBA image needs, or why it cannot be held.
std::expected<std::size_t, std::string> clipboard_image_size(std::size_t byte_count, std::uint32_t width,
                                                             std::uint32_t height);

// One content at a time, like a system clipboard: writing text drops the
// image and writing an image drops the text.
class MemoryClipboard final : public Clipboard {
public:
    std::string read() override { return text_; }
    void write(std::string text) override {
        text_ = std::move(text);
        image_.reset();
    }
    std::expected<ClipboardImage, std::string> read_image() override {
        if (!image_) return std::unexpected(std::string("the clipboard holds no image"));
        return *image_;
    }
    std::expected<void, std::string> write_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                 std::uint32_t height) override {
        if (auto size = clipboard_image_size(rgba.size(), width, height); !size) return std::unexpected(size.error());
        image_ = ClipboardImage{{rgba.begin(), rgba.end()}, width, height};
        text_.clear();
        return {};
    }

private:
    std::string text_;
    std::optional<ClipboardImage> image_;
};

}  // namespace mesk::ui
