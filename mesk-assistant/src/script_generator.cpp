/*
 * Asks an AI provider to write a drawing script and returns it only if the script parser accepts
 * it. generate_script() picks a provider by its id, and run() builds the request, collects the
 * reply within a size limit, digs the text out of the provider's JSON and passes it to
 * validate_generated_script(). Failures known to run() come back as a ScriptResult with false and
 * a message. No state is kept between calls, and each call blocks until the exchange is over.
 */
#include "mesk/assistant/script_generator.hpp"

#include "mesk/assistant/ai_client.hpp"
#include "mesk/assistant/http_client.hpp"
#include "mesk/assistant/provider.hpp"
#include "mesk/script/parser.hpp"
#include "mesk/support/text.hpp"

#include <nlohmann/json.hpp>

namespace mesk::assistant::ai_script {

using nlohmann::json;

// Asks for bare commands without fences; strip_code_fences() deals with replies that are fenced
// all the same.
const std::string_view SYSTEM_PROMPT =
    "You are MESK-Script, a code generator for a procedural drawing DSL.\n"
    "Output ONLY valid MESK-Script DSL commands with no explanation, no markdown, no code fences.\n"
    "\n"
    "Available commands:\n"
    "- layer Name \xE2\x80\x94 create raster layer\n"
    "- select_layer Name\n"
    "- brush STYLE \xE2\x80\x94 round, square, pencil, inkpen, charcoal, watercolor, marker, oil, airbrush, spray, clouds, dirt, tree, meadow, rock, bristle, leaf, wetpaint, sketch, hatch, calligraphy, blender, mixer, glow, crayon\n"
    "- color #RRGGBB \xE2\x80\x94 set foreground color\n"
    "- size N \xE2\x80\x94 brush size in pixels\n"
    "- opacity N \xE2\x80\x94 0..1\n"
    "- hardness N \xE2\x80\x94 0..1\n"
    "- flow N \xE2\x80\x94 0..2\n"
    "- pressure N / pressure_start N / pressure_end N \xE2\x80\x94 0..1\n"
    "- wiggle N \xE2\x80\x94 per-point jitter\n"
    "- draw x1,y1 x2,y2 ... \xE2\x80\x94 multi-point stroke (coords in pixels)\n"
    "- line x1,y1 x2,y2\n"
    "- rect x1,y1 x2,y2 \xE2\x80\x94 filled rectangle in CURRENT color\n"
    "- circle cx,cy \xE2\x80\x94 single brush dab\n"
    "- triangle x1,y1 x2,y2 x3,y3 \xE2\x80\x94 vector triangle\n"
    "- bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]\n"
    "- scatter N x,y w,h [size] \xE2\x80\x94 golden-angle scatter\n"
    "- gradient x1,y1 x2,y2 #hex1 #hex2 ... N\n"
    "- set key=value key=value \xE2\x80\x94 multi-set\n"
    "- var name value \xE2\x80\x94 declare variables, reference as $name\n"
    "- repeat N { ... } \xE2\x80\x94 loop with $i (index), $n (count)\n"
    "- blend MODE \xE2\x80\x94 normal, multiply, overlay, screen, etc.\n"
    "\n"
    "Golden rules:\n"
    "1. Create a layer BEFORE drawing on it.\n"
    "2. Use brush BEFORE draw/line/bezier.\n"
    "3. Drawing commands operate on the CURRENT layer and CURRENT brush state.\n"
    "4. Coordinates are pixel values (0..800 width, 0..600 height).\n"
    "5. Use gradient for smooth skies and backgrounds.\n"
    "6. Use scatter for grass, flowers, stars, foliage.\n"
    "7. Use bezier/curve for smooth natural lines.\n"
    "8. Build scenes back-to-front: sky \xE2\x86\x92 background \xE2\x86\x92 midground \xE2\x86\x92 foreground.\n";

namespace {

// 512 * 1024 bytes, the figure quoted in the error message of validate_generated_script().
constexpr std::size_t kMaxScriptBytes = 524288;

std::string base_without_slashes(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base);
}

// Looks up one member and passes null on, so calls can be nested without a check at each level: a
// missing key or a value that is not an object makes the whole chain null.
const json* step(const json* v, const char* name) {
    if (!v || !v->is_object()) return nullptr;
    auto it = v->find(name);
    return it == v->end() ? nullptr : &*it;
}

// The array counterpart of step(): null for anything but a non-empty array.
const json* first(const json* v) {
    if (!v || !v->is_array() || v->empty()) return nullptr;
    return &(*v)[0];
}

enum class Dialect { Ollama, Claude, OpenAI };

// The checks after the exchange go from the most basic failure to the most specific: no answer, a
// bad status, an oversized reply, a broken transfer, bad JSON, no text. Each relies on the ones
// before it having passed.
ScriptResult run(Dialect dialect, const ScriptGenTarget& target, std::string_view description,
                 const GenerateOptions& options) {
    const std::string_view provider_id =
        dialect == Dialect::Ollama ? "ollama" : dialect == Dialect::Claude ? "claude" : "openai";
    http::Request req;
    req.url = base_without_slashes(target.base_url) +
              std::string(dialect == Dialect::Ollama   ? "/api/chat"
                          : dialect == Dialect::Claude ? "/v1/messages"
                                                       : "/chat/completions");
    req.total_timeout = options.total_timeout;
    const AiProvider provider = dialect == Dialect::Ollama   ? AiProvider::Ollama
                                : dialect == Dialect::Claude ? AiProvider::Claude
                                                             : AiProvider::OpenAI;
    // Without a usable key the call ends here, before anything is sent.
    if (auto keyed = ai_client::insert_dialect_key(req, provider); !keyed) return {false, keyed.error()};
    // request_body() returns text, so it is parsed back into the JSON value that this helper is
    // given.
    ai_client::insert_json_content_type(req, json::parse(request_body(provider_id, target.model, description)));

    std::string body;
    int status = 0;
    bool too_large = false;
    http::StreamHandlers handlers;
    handlers.on_status = [&](int s) {
        status = s;
        // An Ollama error shows only its status; its body is never read.
        return !(dialect == Dialect::Ollama && (s < 200 || s > 299));
    };
    handlers.on_data = [&](std::string_view piece) {
        // Tested before appending, so the body cannot grow past the limit. A reply of exactly
        // max_reply_bytes is accepted; one more byte stops the transfer.
        if (body.size() + piece.size() > options.max_reply_bytes) {
            too_large = true;
            return false;
        }
        body.append(piece);
        return true;
    };
    // No abort flag is passed, so the handlers above and the timeout are what can cut this short.
    const http::Result r = http::post_streaming(req, handlers, nullptr);
    if (r.outcome == http::Outcome::NoStatus) return {false, "Request failed: " + r.error};
    // Comes before the outcome is examined, because refusing an Ollama error in on_status leaves
    // the outcome as Aborted and the status is the more useful message.
    if (status < 200 || status > 299) {
        if (dialect == Dialect::Ollama) return {false, "API error: " + http::status_text(status)};
        // The body is quoted only if it arrived whole. It may hold any bytes, hence the lossy
        // conversion to UTF-8.
        return {false, "API error " + http::status_text(status) + ": " +
                           (r.outcome == http::Outcome::Completed ? text::from_utf8_lossy(body) : std::string())};
    }
    // Must precede the next check: a stop by the handler also counts as not completed, but leaves
    // r.error empty.
    if (too_large) return {false, "Parse error: reply body exceeds " + std::to_string(options.max_reply_bytes) + " bytes"};
    if (r.outcome != http::Outcome::Completed) return {false, "Parse error: " + r.error};
    // With exceptions turned off, malformed JSON gives a discarded value instead of throwing.
    json reply = json::parse(body, nullptr, false);
    if (reply.is_discarded()) return {false, "Parse error: the reply is not one JSON value"};

    const json* text = nullptr;
    // Each dialect keeps its text elsewhere: message.content for Ollama, content[0].text for
    // Claude, choices[0].message.content for OpenAI.
    switch (dialect) {
        case Dialect::Ollama: text = step(step(&reply, "message"), "content"); break;
        case Dialect::Claude: text = step(first(step(&reply, "content")), "text"); break;
        case Dialect::OpenAI: text = step(step(first(step(&reply, "choices")), "message"), "content"); break;
    }
    if (!text || !text->is_string()) return {false, "No content in response"};
    return validate_generated_script(strip_code_fences(text->get_ref<const std::string&>()));
}

}  // namespace

// Claude takes the system prompt as a field of its own, the others as the first message. A
// provider id that is not recognised gets the OpenAI form. The model and description must be valid
// UTF-8, since dump() throws otherwise.
std::string request_body(std::string_view provider, std::string_view model, std::string_view description) {
    json body = json::object();
    body["model"] = std::string(model);
    if (provider == "ollama") {
        body["messages"] = json::array({json{{"role", "system"}, {"content", std::string(SYSTEM_PROMPT)}},
                                        json{{"role", "user"}, {"content", std::string(description)}}});
        body["options"] = json{{"num_predict", 2048}};
        // Asks for the reply as one JSON object, which run() needs because it parses the body as a
        // single value.
        body["stream"] = false;
    } else if (provider == "claude") {
        body["messages"] = json::array({json{{"role", "user"}, {"content", std::string(description)}}});
        body["system"] = std::string(SYSTEM_PROMPT);
        body["max_tokens"] = 2048;
    } else {
        body["messages"] = json::array({json{{"role", "system"}, {"content", std::string(SYSTEM_PROMPT)}},
                                        json{{"role", "user"}, {"content", std::string(description)}}});
        body["max_tokens"] = 2048;
    }
    return body.dump();
}

// Works with a missing opening or closing fence, since the two ends are handled separately.
// "```dsl", a line "size 4" and "```" leave just "size 4".
std::string strip_code_fences(std::string_view input) {
    std::string_view s = text::trim(input);
    // The bare fence has to be last: tried first, it would match "```dsl" too and leave "dsl" at
    // the head of the script.
    for (std::string_view fence : {"```dsl", "```script", "```mesk", "```"})
        if (s.starts_with(fence)) s.remove_prefix(fence.size());
    if (s.ends_with("```")) s.remove_suffix(3);
    return std::string(text::trim(s));
}

// Strips fences itself, so it can be given raw replies as well. The size is checked before
// parsing, so the parser is not run on oversized text. On success the stripped script is returned,
// not the input.
ScriptResult validate_generated_script(std::string_view input) {
    std::string s = strip_code_fences(input);
    if (s.empty()) return {false, "Provider returned an empty script"};
    if (s.size() > kMaxScriptBytes) return {false, "Generated script exceeds the 512 KiB safety limit"};
    auto parsed = script::parser::parse_script(s);
    if (!parsed) return {false, "Generated script is invalid: " + parsed.error()};
    return {true, std::move(s)};
}

ScriptResult generate_with_ollama(const ScriptGenTarget& t, std::string_view d, const GenerateOptions& o) {
    return run(Dialect::Ollama, t, d, o);
}
ScriptResult generate_with_claude(const ScriptGenTarget& t, std::string_view d, const GenerateOptions& o) {
    return run(Dialect::Claude, t, d, o);
}
ScriptResult generate_with_openai(const ScriptGenTarget& t, std::string_view d, const GenerateOptions& o) {
    return run(Dialect::OpenAI, t, d, o);
}

// The ids are matched exactly, in lower case; "Claude" would be refused as unsupported.
ScriptResult generate_script(std::string_view provider, const ScriptGenTarget& target, std::string_view description,
                             const GenerateOptions& options) {
    if (provider == "claude") return generate_with_claude(target, description, options);
    if (provider == "openai") return generate_with_openai(target, description, options);
    if (provider == "ollama") return generate_with_ollama(target, description, options);
    return {false, "Unsupported AI provider: " + std::string(provider)};
}

}  // namespace mesk::assistant::ai_script
