#pragma once
// A filter form's parameter message, as the forms send it: the parameter's
// id and a JSON object of its fields.

#include "messages/live_filters.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace mesk::ordra_gui::test {

inline msg::SetFilterParam param(std::string id, nlohmann::json object) {
    return msg::SetFilterParam{std::move(id), std::make_shared<const nlohmann::json>(std::move(object))};
}

}  // namespace mesk::ordra_gui::test
