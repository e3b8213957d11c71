#pragma once
// The example script the Script panel starts with: a mountain lake landscape.

#include <string_view>

namespace mesk::script {

extern const std::string_view kDefaultScript;

}  // namespace mesk::script
