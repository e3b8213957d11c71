/*
 * Turns typed hex text into colour bytes and formats colour bytes back as text. Both readers strip
 * leading hashes and share one pair decoder, but they differ in what they accept around it: one
 * trims and allows an alpha pair, the other upper-cases and insists on six digits. Bad input is
 * reported as an empty optional or an Ignored message, never as a partly read colour.
 */
#include "panels/color_picker/hex.hpp"

#include "messages/colours.hpp"
#include "messages/preferences.hpp"

#include <mesk/ui/message.hpp>

#include <mesk/support/text.hpp>

#include <fmt/format.h>

namespace mesk::ordra_gui::color_picker {

namespace {

std::optional<std::uint8_t> digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

// Two bytes as one hex byte; a leading "+" leaves the second digit alone.
std::optional<std::uint8_t> pair_at(std::string_view text, std::size_t at) {
    // Both bytes are read without a bounds check, so the caller must make sure that at + 1 lies
    // inside the text; read_pairs does so by accepting even lengths alone.
    const auto low = digit(text[at + 1]);
    if (!low) return std::nullopt;
    if (text[at] == '+') return *low;
    const auto high = digit(text[at]);
    if (!high) return std::nullopt;
    // The first digit fills the upper four bits: "A5" gives 10 * 16 + 5 = 165.
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

std::string_view drop_hashes(std::string_view text) {
    while (text.starts_with('#')) text.remove_prefix(1);
    return text;
}

std::optional<Rgba8> read_pairs(std::string_view digits, std::uint8_t default_alpha) {
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Six digits fill three bytes and leave default_alpha in place; eight overwrite it.
    Rgba8 out{0, 0, 0, default_alpha};
    for (std::size_t i = 0; i < digits.size() / 2; ++i) {
        const auto byte = pair_at(digits, i * 2);
        if (!byte) return std::nullopt;
        out[i] = *byte;
    }
    return out;
}

}  // namespace

std::optional<Rgba8> parse_hex_color(std::string_view text, std::uint8_t default_alpha) {
    return read_pairs(drop_hashes(mesk::text::trim(text)), default_alpha);
}

ui::Msg hex_input_message(std::string_view text, std::uint8_t alpha) {
    const std::string upper = mesk::text::to_upper(drop_hashes(text));
    // The length is taken after upper-casing, which can change the number of bytes. Eight digits,
    // which read_pairs would accept, are ignored here.
    if (upper.size() != 6) return msg::Ignored{};
    const auto color = read_pairs(upper, alpha);
    if (!color) return msg::Ignored{};
    return msg::SetPrimaryColor{pack_rgba((*color)[0], (*color)[1], (*color)[2], alpha)};
}

std::function<ui::Msg(std::string)> on_hex_input(std::uint8_t alpha) {
    return [alpha](std::string text) { return hex_input_message(text, alpha); };
}

std::string hex_rgb(Rgba8 c) { return fmt::format("{:02X}{:02X}{:02X}", c[0], c[1], c[2]); }
std::string hex_rgba(Rgba8 c) { return fmt::format("{:02X}{:02X}{:02X}{:02X}", c[0], c[1], c[2], c[3]); }

}  // namespace mesk::ordra_gui::color_picker
