#pragma once
// Reading and writing the records a layer carries inside the native header:
// its content (LayerData with shapes and text), its styles and effects lists
// and its adjustment. Each tagged record is a one-member object
// {"Kind": body} whose body is an object of named members or an array of the
// members in declaration order.

#include <optional>
#include <string_view>
#include <vector>

#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/contour_curve.hpp"
#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/json.hpp"

namespace mesk::native {

// Whole values, read at the reader's position.
json::Status native_json_read_style_list(json::Reader& r, std::vector<protocol::LayerStyle>& out);
json::Status native_json_read_effect_list(json::Reader& r, std::vector<protocol::LayerEffect>& out);
json::Status native_json_read_shape_list(json::Reader& r, std::vector<protocol::VectorShape>& out);
json::Status native_json_read_layer_data_body(json::Reader& r, protocol::LayerData& out);
// null, or {"Kind": body}.
json::Status native_json_read_optional_adjustment(json::Reader& r, std::optional<protocol::Adjustment>& out);

// One tagged record, the reader standing just after the "{" that opens it
// (already counted against the nesting budget): the kind name, the ":" and
// the body. The caller expects the closing "}".
json::Status native_json_read_layer_style(json::Reader& r, protocol::LayerStyle& out);
json::Status native_json_read_layer_effect(json::Reader& r, protocol::LayerEffect& out);
json::Status native_json_read_vector_shape(json::Reader& r, protocol::VectorShape& out);
json::Status native_json_read_adjustment(json::Reader& r, protocol::Adjustment& out);

// Writers: the value at the writer's position. Non-finite numbers are written
// as the field's default so that every written header reads back.
void write_layer_data_json(json::Writer& w, const protocol::LayerData& data);
void write_layer_style_json(json::Writer& w, const protocol::LayerStyle& style);
void write_layer_effect_json(json::Writer& w, const protocol::LayerEffect& effect);
void write_adjustment_json(json::Writer& w, const std::optional<protocol::Adjustment>& adjustment);

// Members of an open object: `key` and the cap's name; "contour" and null or
// {"points":[[x,y],...]}.
void write_cap_style_json(json::Writer& w, std::string_view key, protocol::LineCap cap);
void write_contour_curve_json(json::Writer& w, const std::optional<protocol::ContourCurve>& contour);

}  // namespace mesk::native
