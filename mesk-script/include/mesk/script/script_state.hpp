#pragma once
// The parser's drawing state: the brush settings and variables in force at a
// given line of a script.

#include <map>
#include <string>

namespace mesk::script {

// Script variables by name (case-sensitive).
using Variables = std::map<std::string, float, std::less<>>;

struct ScriptState {
    std::string color = "#000000";
    std::string brush = "round";
    std::string blend_mode = "normal";
    Variables variables;
    float size = 20.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float spacing = 0.1f;
    float scatter_size = 12.0f;
    float pressure_start = 1.0f;
    float pressure_end = 1.0f;
    float wiggle = 0.0f;
};

namespace parser {
inline ScriptState initial_state() { return ScriptState{}; }
}  // namespace parser

}  // namespace mesk::script
