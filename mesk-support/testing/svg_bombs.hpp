#pragma once
// Small SVG documents that would cost gigabytes or never finish if read
// naively, shared by the tests of the SVG reader and of SVG import (each
// seeds its own fuzz target with them).

#include <string>

namespace mesk::testing {

inline std::string svg_document(const std::string& body,
                                const std::string& size = "width=\"100\" height=\"100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
}

// A path of 20,000 segments, repeated a million times through nested references.
inline std::string svg_use_bomb() {
    std::string d = "M0 0";
    for (int i = 0; i < 20000; ++i) d += " L1 1";
    std::string body = "<defs><path id=\"u0\" d=\"" + d + "\" stroke=\"red\"/>";
    for (int level = 1; level <= 6; ++level) {
        body += "<g id=\"u" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k) body += "<use href=\"#u" + std::to_string(level - 1) + "\"/>";
        body += "</g>";
    }
    return svg_document(body + "</defs><use href=\"#u6\"/>");
}

// More empty elements than the reader takes (small once gzipped).
inline std::string svg_many_elements() {
    std::string many;
    for (int i = 0; i < 1'100'000; ++i) many += "<a/>";
    return svg_document(many);
}

}  // namespace mesk::testing
