#pragma once
// A small pull reader for the XML documents inside KRA archives. It reports
// self-closing elements as one event (the filter configurations depend on the
// difference), keeps attribute values as written (callers decode them where
// they want), resolves entity references in text, and never loads anything
// from outside the document: a document type is skipped, not interpreted.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::kra {

struct XmlAttribute {
    std::string_view name;
    std::string_view raw_value;  // as written between the quotes
};

struct XmlEvent {
    enum class Kind { Start, End, Empty, Text, CData, Comment, Declaration, ProcessingInstruction, DocType, Eof };
    Kind kind = Kind::Eof;
    std::string_view name;                  // Start, End, Empty
    std::vector<XmlAttribute> attributes;  // Start, Empty
    std::string text;                       // Text (trimmed, entities resolved) and CData (as written)
};

class XmlReader {
public:
    explicit XmlReader(std::string_view document, std::size_t max_depth = 256);
    // The next event, or the reader's error text. After Eof, Eof again.
    std::expected<XmlEvent, std::string> next();
    // Errors found in an attribute list (kept apart: some callers report them
    // without their own prefix).
    bool last_error_was_attribute() const { return attribute_error_; }
    // Elements open at this point (unclosed ones at the end of the document).
    std::size_t depth() const { return open_.size(); }

private:
    std::expected<std::vector<XmlAttribute>, std::string> parse_attributes(std::size_t& pos, bool& self_closing);
    std::string_view doc_;
    std::size_t pos_ = 0;
    std::vector<std::string_view> open_;
    std::size_t max_depth_;
    bool attribute_error_ = false;
};

// Resolves the five predefined entities and character references.
std::expected<std::string, std::string> xml_unescape(std::string_view raw);
// Escapes &, <, >, " and ' (in that order) for text and attribute values.
std::string xml_escape(std::string_view text);

// Finds an attribute by name.
const XmlAttribute* find_attribute(const std::vector<XmlAttribute>& attrs, std::string_view name);

}  // namespace mesk::kra
