/*
 * Reads a style library in two independent passes over the same bytes: asl_patterns returns its
 * patterns and parse_asl its styles. Both rely on one layout: a 12-byte head whose last four bytes
 * give the length of the pattern list, then that list, the style count, and the styles, each
 * behind its own length. For each style parse_asl reads two descriptors in order, the first for
 * the id and the second for the effects. A bad head is an error, while a style list that is cut
 * short yields the styles read so far.
 */
#include "mesk/fx/asl.hpp"

#include "mesk/fx/descriptor.hpp"
#include "mesk/fx/lfx2.hpp"
#include "mesk/fx/patterns.hpp"
#include "mesk/support/text.hpp"

namespace mesk::fx {

namespace {

// Does no bounds check, so callers must know that p + 4 bytes exist.
std::uint32_t be32(std::span<const std::uint8_t> b, std::uint64_t p) {
    return static_cast<std::uint32_t>(b[p]) << 24 | static_cast<std::uint32_t>(b[p + 1]) << 16 |
           static_cast<std::uint32_t>(b[p + 2]) << 8 | static_cast<std::uint32_t>(b[p + 3]);
}

bool has_signature(std::span<const std::uint8_t> b) {
    return b.size() >= 14 && b[2] == '8' && b[3] == 'B' && b[4] == 'S' && b[5] == 'L';
}

}  // namespace

std::vector<protocol::Pattern> asl_patterns(std::span<const std::uint8_t> bytes) {
    if (!has_signature(bytes)) return {};
    const std::uint64_t length = be32(bytes, 8);
    // Cannot wrap below zero, since has_signature has already asked for 14 bytes.
    if (length > bytes.size() - 12) return {};
    return read_pattern_list(bytes.subspan(12, length));
}

std::expected<std::vector<AslStyle>, std::string> parse_asl(std::span<const std::uint8_t> bytes) {
    const std::uint64_t L = bytes.size();
    if (L < 14) return std::unexpected(std::string("ASL data too short"));
    if (!has_signature(bytes))
        return std::unexpected("Invalid ASL signature: [" + std::to_string(bytes[2]) + ", " + std::to_string(bytes[3]) +
                               ", " + std::to_string(bytes[4]) + ", " + std::to_string(bytes[5]) + "]");
    const std::uint64_t P = be32(bytes, 8);
    // The sum is 64-bit and cannot overflow. With P = 100 the count sits at 112 and the first
    // style at 116.
    if (16 + P > L) return std::unexpected(std::string("ASL truncated before numStyles"));
    const std::uint32_t count = be32(bytes, 12 + P);
    std::uint64_t p = 16 + P;

    // One budget for the whole library: styles may overlap, so hostile data
    // could otherwise read the same nesting over and over.
    DescriptorBudget budget;
    std::vector<AslStyle> styles;
    for (std::uint32_t s = 0; s < count; ++s) {
        if (p + 8 > L) break;
        // The style's own length decides where the next one starts, whatever the descriptors
        // consumed. An end past the buffer stops the loop at its next check.
        const std::uint64_t end = p + 4 + be32(bytes, p);
        p += 4;
        AslStyle style;
        bool identity_read = false;
        if (p + 4 <= end && p + 8 <= L) {
            if (auto identity = read_descriptor(bytes, p + 4, true, budget)) {
                identity_read = true;
                p = identity->end;
                for (const auto& item : identity->items) {
                    if (item.key != fourcc("Idnt")) continue;
                    if (const auto* t = std::get_if<descriptor::Text>(&item.value)) {
                        // Libraries store the id with its string terminator; layers
                        // name the style without it.
                        std::string_view id = t->value;
                        while (!id.empty() && id.back() == '\0') id.remove_suffix(1);
                        style.id = std::string(text::trim(id));
                        break;
                    }
                }
            }
        }
        // Without the identity p never moved to the second descriptor, so the effects cannot be
        // located.
        if (identity_read && p + 4 <= end && p + 8 <= L)
            if (auto effects = read_descriptor(bytes, p + 4, true, budget))
                style.effects = effects_from_descriptor(std::move(*effects));
        // Styles without effects are dropped, so the result can be shorter than the stored count.
        if (!style.effects.empty()) styles.push_back(std::move(style));
        p = end;
    }
    return styles;
}

}  // namespace mesk::fx
