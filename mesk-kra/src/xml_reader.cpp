/*
 * Turns an XML document held in memory into events, one per next() call, and converts text to and
 * from its escaped form. next() works from pos_: it takes a run of text or one piece of markup,
 * moves pos_ past it, and leaves the rest of a start tag to parse_attributes(). Names of started
 * elements wait in open_, where end tags are matched against them and max_depth_ limits nesting.
 * Text events are trimmed and decoded, whereas attribute values keep their references as written.
 * After an error, attribute_error_ sets attribute and text mistakes apart from other markup
 * errors.
 */
#include "mesk/kra/xml_reader.hpp"

#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <charconv>

namespace mesk::kra {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parameter is unsigned because std::isalpha is undefined for the negative values that bytes
// from 0x80 up take in a signed char. Those bytes are accepted as they come, so UTF-8 names work
// without being decoded.
bool is_name_start(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool is_name_char(unsigned char c) {
    return is_name_start(c) || std::isdigit(c) || c == '-' || c == '.';
}

std::string_view trim_xml(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// Decodes in a single pass and does not rescan its output, so text that was escaped twice loses
// one layer: '&amp;lt;' becomes '&lt;', not '<'. The first bad reference fails the whole string.
std::expected<std::string, std::string> xml_unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        // An ampersand has to open a reference, and the name runs to the next semicolon however
        // far away it is: in "a & b; c" the name is " b", which is refused as undefined.
        const auto semi = raw.find(';', i);
        if (semi == std::string_view::npos) return std::unexpected(std::string("unterminated entity reference"));
        const std::string_view ent = raw.substr(i + 1, semi - i - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (ent.size() >= 2 && ent[0] == '#') {
            std::uint32_t cp = 0;
            const bool hex = ent[1] == 'x';
            // A lower-case x selects base 16: "#x2D" leaves the digits "2D", which is 45, the same
            // character as "#45". With a capital X the letter stays among the decimal digits and
            // the reference is refused.
            const std::string_view digits = ent.substr(hex ? 2 : 1);
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // from_chars stops at the first character it can't use, so p must have reached the
            // end. A number too large for 32 bits comes back through ec. Zero, surrogates and
            // values above 0x10FFFF are not characters XML allows.
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return std::unexpected(fmt::format("invalid character reference '&{};'", ent));
            text::append_utf8(out, static_cast<char32_t>(cp));
        } else {
            return std::unexpected(fmt::format("undefined entity '&{};'", ent));
        }
        i = semi + 1;
    }
    return out;
}

std::string xml_escape(std::string_view raw) {
    // Characters XML 1.0 forbids (most C0 controls, U+FFFE, U+FFFF, broken
    // UTF-8) are never written; tab and line breaks become character
    // references so attribute values keep them.
    const std::string text = text::is_valid_utf8(raw) ? std::string(raw) : text::from_utf8_lossy(raw);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // The text is valid UTF-8 by now, so these three bytes are one whole character. Adding 2
        // here and 1 in the loop header steps over exactly that character.
        if (u == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
            i += 2;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default:
                // Leaves the switch without writing, which drops the control character. The test
                // needs u: where char is signed, bytes of multi-byte characters are negative in c
                // and would be dropped too.
                if (u < 0x20) break;
                out += c;
        }
    }
    return out;
}

// Returns the first match, or null if there is none. The pointer refers into the vector, so it
// must not be kept once the vector grows or goes away.
const XmlAttribute* find_attribute(const std::vector<XmlAttribute>& attrs, std::string_view name) {
    for (const auto& a : attrs)
        if (a.name == name) return &a;
    return nullptr;
}

XmlReader::XmlReader(std::string_view document, std::size_t max_depth) : doc_(document), max_depth_(max_depth) {}

// Reads from just after the element name up to and including the closing '>' or '/>', leaving pos
// behind it. self_closing is set but not cleared here, so it must come in false. Running out of
// document between attributes, or a stray '/', leaves attribute_error_ unset.
std::expected<std::vector<XmlAttribute>, std::string> XmlReader::parse_attributes(std::size_t& pos,
                                                                                  bool& self_closing) {
    std::vector<XmlAttribute> attrs;
    for (;;) {
        const std::size_t before = pos;
        while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
        if (pos >= doc_.size()) return std::unexpected(std::string("unexpected end of document in a tag"));
        if (doc_[pos] == '>') {
            ++pos;
            return attrs;
        }
        if (doc_[pos] == '/') {
            if (pos + 1 < doc_.size() && doc_[pos + 1] == '>') {
                pos += 2;
                self_closing = true;
                return attrs;
            }
            return std::unexpected(fmt::format("unexpected '/' at offset {}", pos));
        }
        // Reached only when the tag goes on, so a '>' right after a value is fine. In <a
        // b="1"c="2"> the second name starts at offset 8 with no space skipped, and is refused.
        if (pos == before && !attrs.empty()) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("missing white space between attributes at offset {}", pos));
        }
        const std::size_t name_start = pos;
        if (!is_name_start(static_cast<unsigned char>(doc_[pos]))) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("invalid attribute name at offset {}", pos));
        }
        while (pos < doc_.size() && is_name_char(static_cast<unsigned char>(doc_[pos]))) ++pos;
        const std::string_view name = doc_.substr(name_start, pos - name_start);
        while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
        if (pos >= doc_.size() || doc_[pos] != '=') {
            attribute_error_ = true;
            return std::unexpected(fmt::format("attribute '{}' has no value", name));
        }
        ++pos;
        while (pos < doc_.size() && is_space(doc_[pos])) ++pos;
        if (pos >= doc_.size() || (doc_[pos] != '"' && doc_[pos] != '\'')) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("attribute '{}' value is not quoted", name));
        }
        const char quote = doc_[pos++];
        const auto end = doc_.find(quote, pos);
        if (end == std::string_view::npos) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("attribute '{}' value has no closing quote", name));
        }
        const std::string_view value = doc_.substr(pos, end - pos);
        // XML forbids a bare '<' in a value. The check also catches a forgotten closing quote,
        // where the search ran on to a quote in a later tag.
        if (value.find('<') != std::string_view::npos) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("attribute '{}' value contains '<'", name));
        }
        if (find_attribute(attrs, name)) {
            attribute_error_ = true;
            return std::unexpected(fmt::format("duplicate attribute '{}'", name));
        }
        attrs.push_back({name, value});
        pos = end + 1;
    }
}

// Loops only to pass over runs of white space; otherwise one call gives one event or one error. At
// the end pos_ stays put, so further calls keep returning Eof.
std::expected<XmlEvent, std::string> XmlReader::next() {
    attribute_error_ = false;
    XmlEvent ev;
    for (;;) {
        if (pos_ >= doc_.size()) {
            // Elements still open are the caller's to judge (see depth()).
            ev.kind = XmlEvent::Kind::Eof;
            return ev;
        }
        if (doc_[pos_] != '<') {
            const auto lt = doc_.find('<', pos_);
            const std::string_view raw = doc_.substr(pos_, lt == std::string_view::npos ? std::string_view::npos : lt - pos_);
            pos_ = lt == std::string_view::npos ? doc_.size() : lt;
            const std::string_view trimmed = trim_xml(raw);
            if (trimmed.empty()) continue;  // white space only produces nothing
            // Trimming comes before decoding, so white space written as a character reference
            // survives at either end, while literal white space there is lost.
            auto text = xml_unescape(trimmed);
            if (!text) {
                attribute_error_ = true;  // reported without a caller's prefix, like attribute errors
                return std::unexpected(text.error());
            }
            ev.kind = XmlEvent::Kind::Text;
            ev.text = std::move(*text);
            return ev;
        }
        const std::string_view rest = doc_.substr(pos_);
        if (rest.starts_with("<!--")) {
            // Starting after the four opening characters keeps their dashes from serving as the
            // end marker as well, so '<!-->' is still an open comment.
            const auto end = doc_.find("-->", pos_ + 4);
            if (end == std::string_view::npos) return std::unexpected(std::string("unterminated comment"));
            ev.kind = XmlEvent::Kind::Comment;
            ev.text = std::string(doc_.substr(pos_ + 4, end - pos_ - 4));
            pos_ = end + 3;
            return ev;
        }
        if (rest.starts_with("<![CDATA[")) {
            const auto end = doc_.find("]]>", pos_ + 9);
            if (end == std::string_view::npos) return std::unexpected(std::string("unterminated CDATA section"));
            ev.kind = XmlEvent::Kind::CData;
            // Taken exactly as written, neither trimmed nor decoded, and an empty section still
            // gives an event. Callers that want numbers from it must deal with surrounding spaces
            // themselves.
            ev.text = std::string(doc_.substr(pos_ + 9, end - pos_ - 9));
            pos_ = end + 3;
            return ev;
        }
        if (rest.starts_with("<!DOCTYPE")) {
            // Skipped with its internal subset, never interpreted.
            std::size_t p = pos_ + 9;
            // Declarations in the internal subset have their own '>', so one ends the DOCTYPE only
            // when no '[' is open.
            int bracket = 0;
            for (; p < doc_.size(); ++p) {
                if (doc_[p] == '[') ++bracket;
                else if (doc_[p] == ']') --bracket;
                else if (doc_[p] == '>' && bracket <= 0) break;
            }
            if (p >= doc_.size()) return std::unexpected(std::string("unterminated document type"));
            ev.kind = XmlEvent::Kind::DocType;
            pos_ = p + 1;
            return ev;
        }
        if (rest.starts_with("<?")) {
            const auto end = doc_.find("?>", pos_ + 2);
            if (end == std::string_view::npos) return std::unexpected(std::string("unterminated processing instruction"));
            const std::string_view body = doc_.substr(pos_ + 2, end - pos_ - 2);
            // The character after "xml" decides: 'xml version' is the declaration, but
            // 'xml-stylesheet' is an ordinary processing instruction.
            ev.kind = body.starts_with("xml") && (body.size() == 3 || is_space(body[3]))
                          ? XmlEvent::Kind::Declaration
                          : XmlEvent::Kind::ProcessingInstruction;
            pos_ = end + 2;
            return ev;
        }
        if (rest.starts_with("</")) {
            std::size_t p = pos_ + 2;
            const std::size_t name_start = p;
            while (p < doc_.size() && is_name_char(static_cast<unsigned char>(doc_[p]))) ++p;
            const std::string_view name = doc_.substr(name_start, p - name_start);
            while (p < doc_.size() && is_space(doc_[p])) ++p;
            if (name.empty() || p >= doc_.size() || doc_[p] != '>')
                return std::unexpected(fmt::format("malformed end tag at offset {}", pos_));
            // Names must agree byte for byte with the innermost open element, so overlapping
            // elements are refused here.
            if (open_.empty() || open_.back() != name)
                return std::unexpected(fmt::format("end tag '{}' does not match the open element{}", name,
                                                   open_.empty() ? std::string() : " '" + std::string(open_.back()) + "'"));
            open_.pop_back();
            pos_ = p + 1;
            ev.kind = XmlEvent::Kind::End;
            ev.name = name;
            return ev;
        }
        std::size_t p = pos_ + 1;
        if (p >= doc_.size() || !is_name_start(static_cast<unsigned char>(doc_[p])))
            return std::unexpected(fmt::format("invalid markup at offset {}", pos_));
        const std::size_t name_start = p;
        while (p < doc_.size() && is_name_char(static_cast<unsigned char>(doc_[p]))) ++p;
        ev.name = doc_.substr(name_start, p - name_start);
        bool self_closing = false;
        // Parsing runs on the local p, so pos_ does not move until the whole tag has been read.
        auto attrs = parse_attributes(p, self_closing);
        if (!attrs) return std::unexpected(attrs.error());
        ev.attributes = std::move(*attrs);
        pos_ = p;
        // An Empty element gets no End event and never enters open_, so the depth limit does not
        // count it: with a limit of 2, a third nested start tag fails but a self-closed one
        // passes.
        if (self_closing) {
            ev.kind = XmlEvent::Kind::Empty;
        } else {
            if (open_.size() >= max_depth_) return std::unexpected(std::string("elements nested too deeply"));
            open_.push_back(ev.name);
            ev.kind = XmlEvent::Kind::Start;
        }
        return ev;
    }
}

}  // namespace mesk::kra
