#include "dialogs/image_menu/controls.hpp"

#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <vector>

namespace mesk::ordra_gui::dialogs::image_menu {

namespace {
constexpr float kLineHeight = 1.3f;
}

ui::Element label(std::string_view text) {
    return ui::text(std::string(text)).size(13.0f).line_height(ui::LineHeight::relative(kLineHeight));
}

std::optional<ui::Element> error_line(const std::optional<std::string>& error) {
    if (!error) return std::nullopt;
    return ui::Element(ui::text(*error).size(12.0f).line_height(ui::LineHeight::relative(kLineHeight)));
}

ui::Element number_field(std::string_view placeholder, std::string value, std::function<ui::Msg(std::string)> make) {
    return ui::text_input(std::string(placeholder), std::move(value))
        .width(ui::Length::fixed(120.0f))
        .on_input(std::move(make));
}

ui::PickList choice_list(std::span<const std::string_view> labels, std::size_t selected,
                         std::function<ui::Msg(std::size_t)> make) {
    std::vector<std::string> options(labels.begin(), labels.end());
    std::optional<std::size_t> chosen;
    if (selected < options.size()) chosen = selected;
    return ui::PickList(std::move(options), chosen, std::move(make));
}

}  // namespace mesk::ordra_gui::dialogs::image_menu
