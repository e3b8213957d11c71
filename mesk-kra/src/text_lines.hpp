#pragma once
// The lines of a text layer as its SVG holds them: one per line the editor
// draws, spelt so that SVG readers draw what the editor draws. Shared by the
// writer and the reader, which compares what it reads with the same rules.

#include <string>
#include <string_view>
#include <vector>

namespace mesk::kra::text_lines {

// The text cut at its mandatory line breaks, as the text layout breaks it:
// line feed, vertical tab, form feed, carriage return (a carriage return and
// line feed together are one break), next line, and the line and paragraph
// separators.
inline std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
        std::size_t brk = 0;
        if (at(0) == '\n' || at(0) == '\v' || at(0) == '\f') brk = 1;
        else if (at(0) == '\r') brk = at(1) == '\n' ? 2 : 1;
        else if (at(0) == 0xC2 && at(1) == 0x85) brk = 2;
        else if (at(0) == 0xE2 && at(1) == 0x80 && (at(2) == 0xA8 || at(2) == 0xA9)) brk = 3;
        if (brk == 0) {
            ++i;
            continue;
        }
        lines.push_back(s.substr(start, i - start));
        i += brk;
        start = i;
    }
    lines.push_back(s.substr(start));
    return lines;
}

// A line as SVG readers must be given it to draw what the editor draws. SVG
// drops a line's leading and trailing spaces and runs spaces together, so
// those spaces become no-break spaces, which it keeps; control characters
// draw nothing in the editor and cannot stand in XML, so they are left out.
inline std::string visible(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    const std::size_t last = line.find_last_not_of(' ');
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7F) continue;
        const bool collapsed =
            c == ' ' && (out.empty() || out.back() == ' ' || last == std::string_view::npos || i > last);
        if (collapsed) out += "\xC2\xA0";
        else out += static_cast<char>(c);
    }
    return out;
}

// The part of a line SVG readers are given: all of it, or for a centred or
// right-aligned text the line without the spaces after its letters. The
// editor aligns such a line by its letters, so those spaces move nothing;
// SVG would count them.
inline std::string_view aligned_part(std::string_view line, bool by_letters) {
    return by_letters ? line.substr(0, line.find_last_not_of(' ') + 1) : line;
}

}  // namespace mesk::kra::text_lines
