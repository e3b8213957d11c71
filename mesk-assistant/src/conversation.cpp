/*
 * Prepares the text that goes into a chat request and parses the small values that come back in
 * drawing commands. build_request_messages() turns the stored conversation into the list to send,
 * headed by an instruction such as SYSTEM_PROMPT, and canvas_context() describes the canvas and
 * its layers as text. transcript_text() renders a conversation for reading. The parsers return an
 * empty optional on malformed input instead of throwing, and nothing here keeps state between
 * calls.
 */
#include "mesk/assistant/conversation.hpp"

#include "mesk/support/number_text.hpp"
#include "mesk/support/text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mesk::assistant {

// The base address, the model name and the provider belong together: a different default provider
// means changing all three.
AiChatState ai_assistant_defaults() {
    AiChatState s;
    s.server_url = std::string(provider_default_base(AiProvider::Ollama));
    s.model = "qwen2.5:latest";
    s.show_reasoning = false;
    s.canvas_context = true;
    s.provider = AiProvider::Ollama;
    return s;
}

namespace ai_chat {

// Teaches the model two reply formats, JSON tool calls and line-based DSL blocks. The 800x600
// canvas size is fixed text here, whereas canvas_context() writes whatever size it is given.
const std::string_view SYSTEM_PROMPT =
    "You are an expert digital artist AI assistant integrated inside Meskara, a quenzal digital painting and image editing application.\n"
    "You can talk to the user AND draw or edit their canvas.\n"
    "You have access to a set of canvas tools that you can call. If the user asks you to paint or edit something, always call the appropriate tools using a JSON code block.\n"
    "Canvas dimensions: 800x600 pixels. Coordinates start at (0,0) (top-left) to (800,600) (bottom-right).\n"
    "\n"
    "## Tool Calling Mode\n"
    "To call tools, output a markdown code block starting with ```json containing either a single tool object or an array of tool objects.\n"
    "For example:\n"
    "```json\n"
    "{\n"
    "  \"tool\": \"draw_rect\",\n"
    "  \"parameters\": {\"x1\": 100, \"y1\": 100, \"x2\": 300, \"y2\": 300}\n"
    "}\n"
    "```\n"
    "Or an array of tools:\n"
    "```json\n"
    "[\n"
    "  {\"tool\": \"create_layer\", \"parameters\": {\"name\": \"Background Grid\"}},\n"
    "  {\"tool\": \"draw_rect\", \"parameters\": {\"x1\": 0, \"y1\": 0, \"x2\": 800, \"y2\": 600}}\n"
    "]\n"
    "```\n"
    "\n"
    "### Supported JSON Tools:\n"
    "- create_layer(name: string): Creates a new layer and selects it.\n"
    "- select_layer(name: string): Selects an existing layer by name (creates it if it doesn't exist).\n"
    "- draw_rect(x1: float, y1: float, x2: float, y2: float): Draws a filled rectangle on the active layer using current color.\n"
    "- draw_ellipse(cx: float, cy: float, rx: float, ry: float): Draws a filled ellipse on the active layer.\n"
    "- draw_line(x0: float, y0: float, x1: float, y1: float): Draws a line from (x0,y0) to (x1,y1).\n"
    "- add_text(text: string, font: string, size: float, x: float, y: float, color_hex: string): Renders vector text.\n"
    "- apply_filter(filter_id: string, params: object): Applies an image filter to the active layer. Supported filters: \"box_blur\", \"gaussian_blur\", \"motion_blur\", \"unsharp_mask\", \"mosaic\", \"crystallize\", \"pinch\", \"twirl\", \"oil_paint\", \"brightness_contrast\" (params: {\"brightness\": -1.0 to 1.0, \"contrast\": -1.0 to 1.0}), \"hue_saturation\" (params: {\"hue\": -180 to 180, \"saturation\": -1.0 to 1.0, \"lightness\": -1.0 to 1.0}), \"border\" (params: {\"size\": 1 to 100, \"color\": [r,g,b,a]}).\n"
    "- draw_stroke(points: array of {\"x\": float, \"y\": float, \"pressure\": float}): Paints a brush stroke with the current brush.\n"
    "\n"
    "## Fallback Procedural Drawing Code (DSL)\n"
    "If preferred, you can also output a procedural drawing script in a ```dsl code block.\n"
    "Available DSL commands (one per line):\n"
    "- layer <name>                    Create and select a layer.\n"
    "- select_layer <name>             Select an existing layer.\n"
    "- color <hex>                     Set current primary color (e.g. #FF5500).\n"
    "- size <px>                       Set brush size (e.g. size 24).\n"
    "- rect x1,y1 x2,y2                Draw a filled rectangle.\n"
    "- circle cx,cy [r]                Draw a filled circle.\n"
    "- ellipse cx,cy rx,ry             Draw a filled ellipse.\n"
    "- line x0,y0 x1,y1                Draw a straight line.\n"
    "- text \"content\" font size x y [hex] Draw text (quotes required).\n"
    "- filter <filter_id> <json_params> Apply a filter.\n"
    "- draw x1,y1 x2,y2 x3,y3 ...      Draw a freehand brush stroke.\n"
    "\n"
    "Example DSL Block:\n"
    "```dsl\n"
    "layer Mountains\n"
    "color #1A365D\n"
    "rect 0,400 800,600\n"
    "color #4A5568\n"
    "line 0,400 400,200\n"
    "line 400,200 800,400\n"
    "```\n"
    "\n"
    "When requested to draw something, describe what you are going to draw in conversational text, and then write the corresponding JSON tool calls or DSL blocks. Keep responses conversational and creative!\n";

// The instruction comes first, then the user and assistant entries in their old order; entries
// with other roles are dropped. The newest user entry is sent as text_to_send instead of its
// stored content, so the conversation must already hold that entry: without a user entry
// text_to_send is not sent at all. An empty conversation gives just the system message.
std::vector<RequestMessage> build_request_messages(std::span<const ChatMessage> conversation,
                                                   std::string_view text_to_send, std::string_view instruction) {
    std::vector<RequestMessage> out;
    out.reserve(conversation.size() + 1);
    out.push_back({"system", std::string(instruction)});
    // Signed, so that -1 can mean "no user entry" and the backward loop can end below zero. For
    // the roles user, assistant, user the search stops at index 2, and index 0 keeps its own
    // content.
    std::ptrdiff_t newest_user = -1;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(conversation.size()) - 1; i >= 0; --i) {
        if (conversation[static_cast<std::size_t>(i)].role == "user") {
            newest_user = i;
            break;
        }
    }
    for (std::size_t i = 0; i < conversation.size(); ++i) {
        const auto& m = conversation[i];
        if (m.role != "user" && m.role != "assistant") continue;
        out.push_back({m.role, static_cast<std::ptrdiff_t>(i) == newest_user ? std::string(text_to_send) : m.content});
    }
    return out;
}

// Begins with a blank line so that it can be appended to other text. With no layers the list is
// simply closed after "Layers:".
std::string canvas_context(std::uint32_t width, std::uint32_t height, std::span<const CanvasLayer> layers) {
    std::string s = fmt::format("\n\n[Active Canvas State: Size {}x{} px. Layers:", width, height);
    for (const auto& l : layers) {
        // Round half to even, as the percentage is specified.
        const double pct = std::nearbyint(static_cast<double>(l.opacity) * 100.0);
        // A tiny negative opacity rounds to minus zero, which would print as "-0"; the comparison
        // with 0.0 also matches minus zero and replaces it.
        s += fmt::format("\n- \"{}\" (Type: {}, ID: {}, Visible: {}, Opacity: {:.0f}%)", l.name, l.type_name, l.id,
                         l.visible ? "true" : "false", pct == 0.0 ? 0.0 : pct);
    }
    s += "]";
    return s;
}

// Each entry is a heading line, "Reasoning" or the role, followed by its content. Blank lines go
// between entries only, so the text has none at its end.
std::string transcript_text(std::span<const ChatMessage> entries) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += "\n\n";
        out += entries[i].reasoning ? std::string("Reasoning") : entries[i].role;
        out += ":\n";
        out += entries[i].content;
    }
    return out;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Takes RRGGBB or RRGGBBAA after trimming and dropping leading '#' signs; the three-digit short
// form is refused. "#1A365D" becomes 26, 54, 93 with alpha 255.
std::optional<std::array<std::uint8_t, 4>> parse_hex_color(std::string_view text) {
    std::string_view s = mesk::text::trim(text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    // Alpha starts opaque, and six digits fill only the first three bytes. With eight digits the
    // fourth pass overwrites it, so a final "80" gives 8 * 16 + 0 = 128.
    std::array<std::uint8_t, 4> out{0, 0, 0, 255};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hex_digit(s[2 * i]);
        const int lo = hex_digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::optional<float> parse_f32(std::string_view text) { return number_text::parse_f32(text); }

// Reads two numbers separated by commas, whitespace or both, so "400,200" and "400 , 200" give the
// same point. Whatever follows the second number is ignored.
std::optional<std::pair<float, float>> parse_point(std::string_view text) {
    // A private copy, because the commas are overwritten. The pieces are views into it and must
    // not outlive it.
    std::string s(mesk::text::trim(text));
    for (auto& c : s)
        if (c == ',') c = ' ';
    std::vector<std::string_view> pieces;
    std::string_view rest = s;
    while (!rest.empty()) {
        std::size_t b = 0;
        while (b < rest.size() && std::isspace(static_cast<unsigned char>(rest[b]))) ++b;
        std::size_t e = b;
        while (e < rest.size() && !std::isspace(static_cast<unsigned char>(rest[e]))) ++e;
        // Trailing whitespace leaves b equal to e, which must not count as a piece.
        if (e > b) pieces.push_back(rest.substr(b, e - b));
        // Drops the skipped whitespace and the piece together. At least one character goes each
        // time, so the loop ends.
        rest.remove_prefix(e);
        if (pieces.size() == 2) break;
    }
    if (pieces.size() < 2) return std::nullopt;
    auto x = parse_f32(pieces[0]);
    auto y = parse_f32(pieces[1]);
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

}  // namespace ai_chat
}  // namespace mesk::assistant
