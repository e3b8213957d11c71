#pragma once
// Walks a path's components as the viewer compares paths: "/" first for an
// absolute path, then the names between separators. Repeated and trailing
// separators give nothing, and "." counts only as the first component.

#include <optional>
#include <string_view>

namespace mesk::ordra_gui::viewer {

class PathComponents {
public:
    explicit PathComponents(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next() {
        if (pos_ == 0 && !text_.empty() && text_[0] == '/') {
            pos_ = 1;
            first_ = false;
            return text_.substr(0, 1);
        }
        while (pos_ < text_.size()) {
            std::size_t end = text_.find('/', pos_);
            if (end == std::string_view::npos) end = text_.size();
            const std::string_view component = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            if (component.empty()) continue;
            const bool first = first_;
            first_ = false;
            if (component == "." && !first) continue;
            return component;
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool first_ = true;
};

}  // namespace mesk::ordra_gui::viewer
