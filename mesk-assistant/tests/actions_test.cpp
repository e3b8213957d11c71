#include "mesk/assistant/actions.hpp"

#include "mesk/engine_api/batch.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/text/default_font.hpp"

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>

using namespace mesk::assistant::ai_chat;
using mesk::engine_api::Engine;
namespace cmd = mesk::engine_api::command;

namespace {
Engine engine() { return *Engine::create("Chat", 800, 600, true); }

std::string call(const std::string& tool, const std::string& params = "") {
    return "{\"tool\": \"" + tool + "\"" + (params.empty() ? "" : ", \"parameters\": " + params) + "}";
}
}  // namespace

TEST(ToolCalls, BlocksArraysAndLines) {
    Engine e = engine();
    const std::string reply = "Sure!\n```json\n" + call("draw_rect") + "\n```\nand\n```json\n[" +
                              call("create_layer", "{\"name\": \"Sky\"}") + ", " + call("Draw_Rect") + "]\n```";
    auto lines = run_tool_calls(reply, e);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\xF0\x9F\x94\xA7 draw_rect: Drew rectangle [0, 0, 0, 0]");
    EXPECT_TRUE(lines[1].starts_with("\xF0\x9F\x94\xA7 create_layer: Created layer 'Sky' (ID: "));
    EXPECT_EQ(lines[2], "\xE2\x9D\x8C Tool Error (Draw_Rect): Unknown tool: Draw_Rect");
    EXPECT_EQ(e.document.layers[e.document.active_layer].name, "Sky");
    // Upper-case tags, jsonc and two objects in one block run nothing.
    EXPECT_TRUE(run_tool_calls("```JSON\n" + call("draw_rect") + "\n```", e).empty());
    EXPECT_TRUE(run_tool_calls("```jsonc\n" + call("draw_rect") + "\n```", e).empty());
    EXPECT_TRUE(run_tool_calls("```json\n" + call("draw_rect") + call("draw_rect") + "\n```", e).empty());
    EXPECT_TRUE(run_tool_calls("```json\n" + call("draw_rect"), e).empty());
}

TEST(ToolCalls, SixtyFourCallLimitAndSizeLimit) {
    Engine e = engine();
    std::string arr = "```json\n[";
    for (int i = 0; i < 70; ++i) arr += (i ? "," : "") + call("draw_line");
    arr += "]\n```";
    auto lines = run_tool_calls(arr, e);
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines.back(), "Tool payload stopped at the 64-call safety limit");
    std::string exact = "```json\n[";
    for (int i = 0; i < 64; ++i) exact += (i ? "," : "") + call("draw_line");
    exact += "]\n```";
    EXPECT_EQ(run_tool_calls(exact, e).size(), 64u);
    std::string huge(4 * 1024 * 1024 + 1, ' ');
    auto rejected = run_tool_calls(huge, e);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0], "Tool payload rejected: response exceeds 4 MiB");
}

TEST(ToolCalls, ParametersAndDefaults) {
    Engine e = engine();
    ASSERT_TRUE(e.load_font(mesk::text::kDefaultFontName, mesk::text::default_font_bytes()));
    EXPECT_EQ(execute_tool_call(e, "add_text", nlohmann::json::parse(R"({"text":"Hi","size":"30"})")).text,
              "Added text 'Hi' at (100, 100)");
    e.document.layers[0].name = "Background";
    auto sel = execute_tool_call(e, "select_layer", nlohmann::json::parse(R"({"name":"background"})"));
    EXPECT_EQ(sel.text, "Selected layer 'background' (ID: " + std::to_string(e.document.layers[0].id) + ")");
    EXPECT_EQ(execute_tool_call(e, "draw_stroke", nlohmann::json::parse(R"({"points":[[10,20]]})")).text,
              "Drew brush stroke with 1 points");
    EXPECT_EQ(execute_tool_call(e, "draw_stroke", nullptr).text, "Drew brush stroke with 0 points");
    EXPECT_EQ(execute_tool_call(e, "draw_line", nlohmann::json::parse(R"({"x0":12.5,"y0":0.1,"x1":-3,"y1":1e30})")).text,
              "Drew line from (12.5, 0.1) to (-3, 1000000000000000000000000000000)");
    // A filter that would read a file is refused.
    auto sky = execute_tool_call(e, "apply_filter",
                                 nlohmann::json::parse(R"({"filter_id":"sky_replacement","params":{"sky_path":"/etc/passwd"}})"));
    EXPECT_FALSE(sky.ok);
}

// A text the engine cannot draw is reported as the call's failure, with no
// layer added: a success line would have the model (and the user) believe
// the text is on the canvas.
TEST(ToolCalls, ATextThatCannotBeDrawnIsAFailureAndAddsNothing) {
    struct Case {
        const char* what;
        bool fonts;
        const char* params;
    };
    const std::string long_text(20000, 'W');
    for (const Case c :
         {Case{"no font to draw with", false, R"({"text":"Hi"})"}, Case{"too large to draw", true, nullptr}}) {
        SCOPED_TRACE(c.what);
        Engine e = engine();
        if (c.fonts) ASSERT_TRUE(e.load_font(mesk::text::kDefaultFontName, mesk::text::default_font_bytes()));
        const auto params =
            c.params ? nlohmann::json::parse(c.params) : nlohmann::json{{"text", long_text}, {"size", 500}};
        const std::size_t layers = e.document.layers.size();
        const auto steps = e.document.history.size();
        const auto r = execute_tool_call(e, "add_text", params);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.text.starts_with("Could not add text '")) << r.text;
        EXPECT_EQ(e.document.layers.size(), layers);
        EXPECT_EQ(e.document.history.size(), steps);
    }
}

// A text a reply sets is a step of the history, as its other edits are:
// undo takes it away, whether a tool call or an action script set it.
TEST(ToolCalls, ATextIsOneUndoStep) {
    const std::string replies[] = {"```json\n" + call("add_text", R"({"text": "Hi"})") + "\n```",
                                   "```dsl\ntext Hi default 24 10 20\n```"};
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply);
        Engine e = engine();
        ASSERT_TRUE(e.load_font(mesk::text::kDefaultFontName, mesk::text::default_font_bytes()));
        const auto layers = e.document.layers.size();
        const auto steps = e.document.history.size();
        run_tool_calls(reply, e);
        if (const auto script = extract_dsl_block(reply)) run_action_script(e, *script);
        ASSERT_EQ(e.document.layers.size(), layers + 1);
        EXPECT_EQ(e.document.history.size(), steps + 1);
        EXPECT_TRUE(e.undo());
        EXPECT_EQ(e.document.layers.size(), layers);
    }
}

TEST(ToolCalls, AFilterThatDidNotRunIsAToolError) {
    Engine e = engine();
    const std::string blur = call("apply_filter", R"({"filter_id":"box_blur","params":{"radius":2}})");
    const auto lines = run_tool_calls(
        "```json\n[" + call("apply_filter", R"({"filter_id":"no_such_filter"})") + "," + blur + "]\n```", e);
    EXPECT_EQ(lines, (std::vector<std::string>{"\xE2\x9D\x8C Tool Error (apply_filter): Unknown filter: no_such_filter",
                                               "\xF0\x9F\x94\xA7 apply_filter: Applied filter 'box_blur'"}));
    e.document.layers[e.document.active_layer].locked = true;
    const auto before = e.document.history.size();
    EXPECT_FALSE(execute_tool_call(e, "apply_filter", nlohmann::json::parse(R"({"filter_id":"box_blur"})")).ok);
    EXPECT_EQ(e.document.history.size(), before);
}

// The instructions give brightness, contrast, saturation and lightness from
// -1 to 1: a model asking for more saturation gets more, "0" changes
// nothing, and +0.5 brightness is a visible step, in a tool call and in an
// action script alike.
TEST(ToolCalls, ColourFiltersTakeTheScaleTheInstructionsGive) {
    auto run = [](const std::string& id, const std::string& params, bool script) {
        Engine e = *Engine::create("Chat", 4, 4, true);
        auto& px = e.document.layers[e.document.active_layer].pixels;
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 180, px[i + 1] = 120, px[i + 2] = 100, px[i + 3] = 255;
        if (script) {
            for (const auto& c : parse_action_script("filter " + id + " " + params, e)) execute_action(e, c);
        } else {
            EXPECT_TRUE(execute_tool_call(e, "apply_filter",
                                          nlohmann::json::parse(R"({"filter_id":")" + id + R"(","params":)" + params + "}"))
                            .ok);
        }
        const auto& p = e.document.layers[e.document.active_layer].pixels;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (const bool script : {false, true}) {
        SCOPED_TRACE(script ? "action script" : "tool call");
        const auto more = run("hue_saturation", R"({"saturation": 0.5})", script);
        EXPECT_GT(more[0] - more[2], 80 + 10);
        EXPECT_EQ(run("hue_saturation", R"({"saturation": 0, "lightness": 0})", script), (std::array<int, 3>{180, 120, 100}));
        const auto grey = run("hue_saturation", R"({"saturation": -1})", script);
        EXPECT_EQ(grey[0], grey[2]);
        EXPECT_GT(run("brightness_contrast", R"({"brightness": 0.5})", script)[1], 120 + 20);
        EXPECT_EQ(run("hue_saturation", R"({"saturation": 50})", script), run("hue_saturation", R"({"saturation": 0.5})", script));
    }
}

TEST(ActionScripts, BlocksAndParsing) {
    EXPECT_EQ(extract_dsl_block("```mesk\nlayer A\n```\n```dsl\nlayer B\n```"), "layer B");
    EXPECT_EQ(extract_dsl_block("```dsl\nlayer B\n```mesk\nlayer A\n```"), "layer B");
    EXPECT_EQ(extract_dsl_block("```dsl\nnever closed"), std::nullopt);
    EXPECT_EQ(extract_dsl_block("```dsl layer B"), std::nullopt);

    Engine e = engine();
    e.document.layers[0].name = "Background";
    auto cmds = parse_action_script(
        "RECT 0,0 10,10\nrect 0, 0 10, 10\ncircle 100,100\nsize 24\ncircle 100,100\ncircle 100,100 30\n"
        "layer Sky\nselect_layer Sky\nselect_layer background\ntext Hello_World Arial 32 10 20\n"
        "color #FF0000\ntext Hi Arial 20 5 5\ncolor red\nfilter mosaic\nfilter gaussian_blur {\"radius\": 3}\n"
        "draw 10,10 abc 20,20\ndraw abc\n# comment\n// comment\n/ single",
        e);
    ASSERT_EQ(cmds.size(), 13u);
    EXPECT_TRUE(std::holds_alternative<cmd::DrawRectangle>(cmds[0]));
    EXPECT_EQ(std::get<cmd::DrawEllipse>(cmds[1]).rx, 5.0f);
    EXPECT_EQ(std::get<cmd::DrawEllipse>(cmds[2]).rx, 12.0f);
    EXPECT_EQ(std::get<cmd::DrawEllipse>(cmds[3]).ry, 30.0f);
    EXPECT_EQ(std::get<cmd::AddLayer>(cmds[4]).name, "Sky");
    EXPECT_EQ(std::get<cmd::AddLayer>(cmds[5]).name, "Sky");  // looked up before the script ran
    EXPECT_EQ(std::get<cmd::SelectLayer>(cmds[6]).layer_id, e.document.layers[0].id);
    EXPECT_EQ(std::get<cmd::AddText>(cmds[7]).text, "Hello World");
    EXPECT_EQ(std::get<cmd::AddText>(cmds[7]).color, 0xFF000000u);
    EXPECT_EQ(std::get<cmd::SetColor>(cmds[8]).color, 0xFF0000FFu);
    EXPECT_EQ(std::get<cmd::AddText>(cmds[9]).color, 0xFF0000FFu);
    EXPECT_TRUE(std::get<cmd::ApplyFilter>(cmds[10]).params.is_null());
    EXPECT_EQ(std::get<cmd::ApplyFilter>(cmds[11]).params["radius"], 3);
    EXPECT_EQ(std::get<cmd::StrokePoints>(cmds[12]).points.size(), 2u);

    for (const auto& c : cmds) execute_action(e, c);
    EXPECT_GE(e.document.layers.size(), 3u);
}

TEST(ActionScripts, ShapesAreDrawnInTheColourTheScriptSets) {
    Engine e = engine();
    for (const auto& c : parse_action_script("layer Shapes\ncolor #1A365D\nrect 0,0 10,10\ncolor #4A5568\n"
                                             "line 20,5 40,5\nellipse 60,60 5,5",
                                             e))
        execute_action(e, c);
    const auto& l = e.document.layers[e.document.active_layer];
    EXPECT_EQ(l.get_pixel(5, 5), 0xFF5D361Au);
    EXPECT_EQ(l.get_pixel(30, 5), 0xFF68554Au);
    EXPECT_EQ(l.get_pixel(60, 60), 0xFF68554Au);
}
