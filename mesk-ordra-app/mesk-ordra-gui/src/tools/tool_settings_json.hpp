#pragma once
// The JSON form of the tool settings record, as it appears in the settings
// file under "tool_settings".

#include "tools/tool_settings.hpp"
#include <mesk/support/json.hpp>

#include <array>
#include <expected>
#include <string_view>
#include <utility>

namespace mesk::ordra_gui {

// The names of TextOrigin in value order, as the settings file spells them.
inline constexpr std::array<std::string_view, 9> kTextOriginNames = {
    "TopLeft",    "TopCenter", "TopRight",     "MiddleLeft",  "Center",
    "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight",
};

// Reads one ToolSettings from the value at the reader's position: an object
// (keys in any order, unknown keys skipped, a repeated key refused, 19 keys
// required and the rest taking their absent-key values) or an array of all 95
// values in table order. A failed read keeps nothing of the record.
std::expected<ToolSettings, json::Error> settings_json_read_tool_settings(json::Reader& r);

// Writes the record as one object with all 95 keys in table order. A
// non-finite float is written as the field's default, so the file always
// reads back.
void settings_json_write_tool_settings(json::Writer& w, const ToolSettings& settings);

}  // namespace mesk::ordra_gui

// Lets records that hold a ToolSettings (the application settings) declare it
// as an ordinary field.
template <>
struct mesk::json::Codec<mesk::ordra_gui::ToolSettings> {
    static Status read(Reader& r, mesk::ordra_gui::ToolSettings& v) {
        auto read = mesk::ordra_gui::settings_json_read_tool_settings(r);
        if (!read) return std::unexpected(std::move(read.error()));
        v = std::move(*read);
        return {};
    }
    static void write(Writer& w, const mesk::ordra_gui::ToolSettings& v) {
        mesk::ordra_gui::settings_json_write_tool_settings(w, v);
    }
};
