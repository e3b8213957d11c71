#pragma once

#include <initializer_list>
#include <string>

#include "mesk/text/default_font.hpp"
#include "mesk/text/font_cache.hpp"

namespace mesk::text::testing {

// A store holding the built-in font under each of the given names.
inline FontCache store_with(std::initializer_list<std::string> names) {
    FontCache c;
    for (const auto& n : names) {
        auto r = c.load_font(n, default_font_bytes());
        if (!r) throw std::runtime_error(r.error());
    }
    return c;
}

}  // namespace mesk::text::testing
