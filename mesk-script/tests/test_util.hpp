#pragma once
// Small helpers shared by the script tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesk/script/parser.hpp"

namespace mesk::script::testing {

// Parses a script that must succeed; returns its commands without the closing message.
inline std::vector<ScriptCommand> parse_ok(std::string_view text) {
    auto r = parser::parse_script(text);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    if (!r) return {};
    EXPECT_FALSE(r->empty());
    if (!r->empty()) {
        EXPECT_TRUE(std::holds_alternative<Message>(r->back()));
        r->pop_back();
    }
    return *r;
}

inline std::string parse_err(std::string_view text) {
    auto r = parser::parse_script(text);
    EXPECT_FALSE(r.has_value()) << "expected an error for: " << text;
    return r ? std::string() : r.error();
}

template <class T>
std::vector<T> only(const std::vector<ScriptCommand>& cmds) {
    std::vector<T> out;
    for (const auto& c : cmds)
        if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

}  // namespace mesk::script::testing
