/*
 * Checks parse_script from text to command list, and the two helpers that read its errors,
 * error_line_number and error_hint. Setting lines change a running state, drawing lines turn it
 * into commands, a repeat block works on its own copy, and the first fault ends the parse with a
 * message that names its line. That message is the input of the helpers, so its wording binds all
 * three. Most tests go through parse_ok or parse_err and pick commands of one type with only<T>;
 * the last ones run the built-in script the same way.
 */
#include "mesk/script/parser.hpp"

#include <gtest/gtest.h>

#include "mesk/script/default_script.hpp"
#include "test_util.hpp"

using namespace mesk::script;
using namespace mesk::script::parser;
using mesk::script::testing::only;
using mesk::script::testing::parse_err;
using mesk::script::testing::parse_ok;

// A successful parse ends its list with a Message, so even an empty script returns one command.
// The lists from parse_ok in later tests come without it.
TEST(Script, EmptyScriptGivesOnlyTheClosingMessage) {
    for (const char* text : {"", "\n\n", "# just a comment\n   \n"}) {
        auto r = parse_script(text);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, (std::vector<ScriptCommand>{Message{"Script executed successfully"}})) << text;
    }
    auto r = parse_script("layer Sky");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (std::vector<ScriptCommand>{CreateLayer{"Sky", "raster"}, Message{"Script executed successfully"}}));
}

TEST(Script, LineNumbersCountBlankAndCommentLines) {
    EXPECT_EQ(parse_err("# title\n   \ndrow 1,2\n"), "Line 3: unknown command 'drow'");
    // A CRLF pair ends one line, not two, so the number is still 3.
    EXPECT_EQ(parse_err("# title\r\n   \r\ndrow 1,2\r\n"), "Line 3: unknown command 'drow'");
    // There are no end-of-line comments: "#" after a word is an argument.
    EXPECT_EQ(parse_err("size 3 # big\ncolor # red"), "Line 2: invalid hex color ''");
    const std::string lf = "layer A\nbrush oil\n\ndraw 0,0 10,10\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(parse_script(lf), parse_script(crlf));
    // Leading and trailing Unicode white space is trimmed, and runs of it split tokens.
    EXPECT_EQ(parse_ok("\xE3\x80\x80layer\xC2\xA0Sky\t"), (std::vector<ScriptCommand>{CreateLayer{"Sky", "raster"}}));
    // Bytes that are not UTF-8 are read as replacement characters.
    EXPECT_EQ(parse_ok("layer A\xFF"), (std::vector<ScriptCommand>{CreateLayer{"A\xEF\xBF\xBD", "raster"}}));
}

// The result holds an error in place of the list, so a caller cannot run half a script: layers A
// and B were good but are not handed over.
TEST(Script, StopsAtTheFirstErrorWithNothingKept) {
    auto r = parse_script("layer A\nlayer B\nsize q\nlayer C");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Line 3: unexpected character 'q' in expression");
}

// A stroke carries the colour, brush, size and hardness in force at its draw line. The point
// $x,300 becomes 400 / 800 and 300 / 600, both 0.5.
TEST(Script, StateCarriesAcrossLines) {
    const auto cmds = parse_ok("color #FF0000\nbrush Oil\nsize 30\nhardness 0.3\nvar x 400\ndraw 0,0 $x,300");
    const auto s = only<Stroke>(cmds).at(0);
    EXPECT_EQ(s.color, "#FF0000");
    EXPECT_EQ(s.brush, "Oil");
    EXPECT_EQ(s.size, 30.0f);
    EXPECT_EQ(s.hardness, 0.3f);
    EXPECT_EQ(s.points.back(), (Point{0.5f, 0.5f}));
    // Every parse starts again from the initial state.
    const auto fresh = only<Stroke>(parse_ok("draw 0,0 1,1")).at(0);
    // Black and 20 are the starting values; state left over from the parse above would show as
    // #FF0000 and 30.
    EXPECT_EQ(fresh.color, "#000000");
    EXPECT_EQ(fresh.size, 20.0f);
}

TEST(Parse, EveryErrorNamesItsLine) {
    // Faults inside points and colours name their line as well, so the panel can
    // point at it.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"size 3\ndraw 0,0 $q,1", "Line 2: undefined variable 'q'"},
        {"\n\ncircle 1/0,3", "Line 3: division by zero"},
        {"bezier 0,0 1,1 2,2 3;3", "Line 1: invalid bezier point 3;3"},
        {"# t\ntriangle 0,0 100,0 50;80", "Line 2: invalid triangle point 50;80"},
        {"gradient 0,0 800,0 #12 #345678 4", "Line 1: invalid hex color '12'"},
        {"scatter 3 x,1", "Line 1: unexpected character 'x' in expression"},
        {"repeat 2 {\n\nline 0,0 5,$z\n}", "Line 3: undefined variable 'z'"},
    };
    for (const auto& c : cases) {
        const auto error = parse_err(c.script);
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_TRUE(error_line_number(error).has_value()) << c.script;
    }
}

// The expression layer accepts nan and inf as values, so the commands have to check what they get.
// Arithmetic reaches them too: 1e30 * 1e30 is beyond the float range of about 3.4e38 and gives
// inf, and inf - inf gives nan. A count must be checked before to_count, which turns nan into 0
// and would hide it. Points are quoted as written, but the value in the message loses the sign of
// -nan.
TEST(Parse, ValuesThatAreNotNumbersStopTheScript) {
    // A NaN or an infinity, written or reached by arithmetic, would pass the
    // clamps and leave the strokes after it empty, or stop the run on a
    // misleading limit: the line that holds it says so instead.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"size 10\nopacity nan", "Line 2: opacity must be a number, not nan"},
        {"hardness NaN", "Line 1: hardness must be a number, not nan"},
        {"\n\nsize inf", "Line 3: size must be a number, not inf"},
        {"size nan", "Line 1: size must be a number, not nan"},
        {"var big 1e30\nsize $big*$big", "Line 2: size must be a number, not inf"},
        {"layer_opacity -inf", "Line 1: layer_opacity must be a number, not -inf"},
        {"set opacity=0.5 hardness=nan", "Line 1: hardness must be a number, not nan"},
        {"repeat 2 {\nwiggle infinity\n}", "Line 2: wiggle must be a number, not inf"},
        {"draw nan,10 20,30", "Line 1: the x of point nan,10 must be a number, not nan"},
        {"line 0,0 10,-nan", "Line 1: the y of point 10,-nan must be a number, not nan"},
        {"circle inf,0", "Line 1: the x of point inf,0 must be a number, not inf"},
        {"triangle 0,0 100,0 50,inf", "Line 1: the y of point 50,inf must be a number, not inf"},
        {"bezier 0,0 1,1 nan,2 3,3", "Line 1: the x of point nan,2 must be a number, not nan"},
        {"scatter nan 0,0", "Line 1: scatter count must be a number, not nan"},
        {"scatter 5 0,0 nan,10", "Line 1: scatter width must be a number, not nan"},
        {"scatter 5 nan,0", "Line 1: the x of point nan,0 must be a number, not nan"},
        {"gradient 0,0 800,nan #000000 #FFFFFF 4", "Line 1: the y of point 800,nan must be a number, not nan"},
        {"gradient 0,0 800,0 #000000 #FFFFFF nan", "Line 1: gradient step count must be a number, not nan"},
        {"repeat nan {\ncircle 1,1\n}", "Line 1: repeat count must be a number, not nan"},
        // A variable is refused where it is given, not where it is used.
        {"var x nan\ncircle $x,0", "Line 1: variable 'x' must be a number, not nan"},
        {"size 4\nvar $x inf", "Line 2: variable 'x' must be a number, not inf"},
        {"var x -inf", "Line 1: variable 'x' must be a number, not -inf"},
        {"var big 1e30\nvar x $big*$big-$big*$big", "Line 2: variable 'x' must be a number, not nan"},
        {"var big 1e30\nrepeat 2 {\n\nvar r $big*$big+$i\n}", "Line 4: variable 'r' must be a number, not inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_err(c.script), c.error) << c.script;
}

// $i counts from 0 and $n is the number of rounds, so 50+$i*100 gives 50, 150 and 250. Multiplying
// by 800 undoes the scaling of x to 0..1.
TEST(Repeat, RunsTheBlockWithIAndN) {
    const auto strokes = only<Stroke>(parse_ok("repeat 3 {\n  circle 50+$i*100,300\n}"));
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_FLOAT_EQ(strokes[0].points[0].x * 800, 50);
    EXPECT_FLOAT_EQ(strokes[1].points[0].x * 800, 150);
    EXPECT_FLOAT_EQ(strokes[2].points[0].x * 800, 250);

    // Text after the brace on the header line is dropped, and notes and blank lines in the block
    // are skipped. With two rounds $n is 2, so the size is 10 + 2 = 12.
    const auto sized = only<Stroke>(parse_ok("repeat 2 { ignored text\nsize 10+$n\n# note\n\ncircle 0,0\n}"));
    ASSERT_EQ(sized.size(), 2u);
    EXPECT_EQ(sized[0].size, 12.0f);

    // The count may hold white space and variables.
    EXPECT_EQ(only<Stroke>(parse_ok("var k 2\nrepeat 1 0 {\ncircle 0,0\n}\nrepeat $k {\ncircle 0,0\n}")).size(), 12u);
    // An expression may begin with a variable.
    const auto first = only<Stroke>(parse_ok("repeat 3 {\ncircle $i*100+50,300\n}"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FLOAT_EQ(first[2].points[0].x * 800, 250);
}

// Colour, size and variables set inside a block end with the loop, so the circle after it is drawn
// with the starting values again.
TEST(Repeat, IterationsStartFromTheStateBeforeTheLoop) {
    const auto strokes = only<Stroke>(parse_ok("repeat 2 {\ncolor #FF0000\nsize 1+$i\ncircle 0,0\n}\ncircle 100,100"));
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[0].color, "#FF0000");
    EXPECT_EQ(strokes[1].size, 2.0f);
    EXPECT_EQ(strokes[2].color, "#000000");
    EXPECT_EQ(strokes[2].size, 20.0f);
    EXPECT_EQ(parse_err("repeat 2 {\nvar x 5\n}\ncircle $x,10"), "Line 4: undefined variable 'x'");
    // i and n inside the block shadow variables of those names only there.
    const auto shadow = only<Stroke>(parse_ok("var i 7\nrepeat 1 {\nsize 10+$i\ncircle 0,0\n}\nsize $i\ncircle 0,0"));
    // Inside the block $i is the round number 0, giving 10 + 0; the outer 7 would have given 17.
    EXPECT_EQ(shadow[0].size, 10.0f);
    EXPECT_EQ(shadow[1].size, 7.0f);
}

// A header is recognised by the lower-case word followed by a space. Other spellings fall through
// to the ordinary commands and fail there as unknown.
TEST(Repeat, HeadersAndBlocks) {
    EXPECT_TRUE(only<Stroke>(parse_ok("repeat 0 {\ncircle 100,100\n}")).empty());
    EXPECT_EQ(parse_err("repeat 3\ncircle 1,1"), "Line 1: repeat without { block not supported; use repeat N { ... }");
    // Unlike the 3 above, a count of 0 passes without a brace: no loop runs, and the circle on the
    // next line is drawn once as a plain command.
    EXPECT_EQ(only<Stroke>(parse_ok("repeat 0\ncircle 1,1")).size(), 1u);
    EXPECT_TRUE(parse_ok("layer A\nrepeat 2 {").size() == 1);
    // Without a closing line the block runs to the end of the text.
    EXPECT_EQ(only<Stroke>(parse_ok("repeat 2 {\ncircle 1,1")).size(), 2u);
    EXPECT_EQ(parse_err("\n\n\nrepeat abc {\n}"), "Line 4: repeat count: unexpected character 'a' in expression");
    EXPECT_EQ(parse_err("REPEAT 3 {"), "Line 1: unknown command 'REPEAT'");
    EXPECT_EQ(parse_err("repeat\t3 {"), "Line 1: unknown command 'repeat'");
    // Loops do not nest; the error carries the block line's own number.
    EXPECT_EQ(parse_err("repeat 2 {\n\nrepeat 2 {\ncircle 1,1\n}\n}"), "Line 3: unknown command 'repeat'");
    EXPECT_EQ(parse_err("repeat 1 {\ncircle 1,1\n\nsize x\n}"), "Line 4: unexpected character 'x' in expression");
    // A "}" only closes when it stands alone on its line.
    EXPECT_EQ(parse_err("repeat 1 {\ncircle 1,1 }\n} x\n}"), "Line 3: unknown command '}'");
}

// The text must begin with "Line" and hold one number before the colon; a plus sign and spaces
// around the number are allowed.
TEST(ErrorLine, ReadsTheNumberAfterLine) {
    EXPECT_EQ(error_line_number("Line 12: unknown command 'x'"), 12u);
    EXPECT_EQ(error_line_number("Line +7: x"), 7u);
    EXPECT_EQ(error_line_number("Line  9 : x"), 9u);
    // This is the largest 64-bit value. One more, in the list below, gives no number instead of
    // wrapping round to 0.
    EXPECT_EQ(error_line_number("Line 18446744073709551615: x"), 18446744073709551615ull);
    for (const char* text : {"line 12: x", "Line x: y", "Line 12 x", "undefined variable 'q'", "Line : x",
                             "Line +: x", "Line -3: x", "Line 18446744073709551616: x", "Line 1 2: x"})
        EXPECT_FALSE(error_line_number(text).has_value()) << text;
}

// Rules look for a phrase within the message, so undefined variable 'q' matches without a line
// prefix. Order and exact phrases matter: the second row names gradient, yet must get the help for
// expressions, not the gradient usage.
TEST(ErrorHint, FirstMatchingRuleWins) {
    const std::string point = "Coordinates must be comma-separated without spaces: 100,200 not '100, 200'";
    const std::string arg = "This command requires an argument. Example: layer Sky  /  brush watercolor";
    const struct {
        const char* error;
        std::string hint;
    } cases[] = {
        {"Line 1: gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N",
         "gradient x1,y1 x2,y2 #hex1 #hex2 N  \u2014 e.g. gradient 0,0 800,600 #87CEEB #FFD700 30"},
        {"Line 1: gradient step count: unexpected character '#' in expression",
         "Only numbers, $vars and +-*/ are valid in expressions. Remove keywords like 'steps'."},
        {"Line 1: scatter expects count x,y w,h [size]", "scatter N x,y w,h  \u2014 e.g. scatter 20 100,400 600,160"},
        {"Line 1: bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]",
         "bezier x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]  \u2014 4 control points"},
        {"Line 1: draw needs at least 2 points", "draw x1,y1 x2,y2 ...  \u2014 provide at least 2 coordinate pairs"},
        {"Line 3: invalid point 5", point},
        {"Line 3: invalid rect coordinates", point},
        {"Line 3: invalid gradient coordinates", point},
        {"Line 1: set syntax: key=value", "set key=value key=value  \u2014 e.g. set brush=oil size=30 opacity=0.8"},
        {"Line 1: unknown command 'x'",
         "Valid commands: layer, brush, color, size, opacity, hardness, flow, draw, line, rect, fill, circle, "
         "triangle, bezier, scatter, gradient, set, var, repeat, pressure, wiggle, blend"},
        {"Line 1: repeat without { block not supported; use repeat N { ... }",
         "repeat N {\n  draw ...\n}  \u2014 braces are required"},
        {"undefined variable 'q'", "Declare variables with: var name value  \u2014 then reference as $name"},
        {"Line 1: layer name missing", arg},
        {"Line 1: brush style missing", arg},
    };
    for (const auto& c : cases) {
        const auto hint = error_hint(c.error);
        ASSERT_TRUE(hint.has_value()) << c.error;
        EXPECT_EQ(*hint, c.hint) << c.error;
    }
    // "invalid bezier point" does not contain the phrase "invalid point", and the capital in the
    // last text shows that letter case counts for this rule.
    for (const char* text : {"empty expression", "division by zero", "invalid bezier point 1;2", "Invalid point"})
        EXPECT_FALSE(error_hint(text).has_value()) << text;
}

// A loop header the parser does not take as one (another letter case, a
// tab, a loop inside a loop) fails as the unknown command repeat: its help
// says how a loop is written, not that repeat is a valid command.
TEST(ErrorHint, ALoopHeaderNotTakenGetsTheLoopsHelp) {
    // The errors come from the parser itself, so a change of its wording fails here. They keep the
    // word as typed, such as 'REPEAT', so this rule has to ignore letter case.
    for (const char* script : {"REPEAT 3 {", "Repeat 3 {", "repeat\t3 {", "repeat 2 {\nrepeat 2 {\ncircle 1,1\n}\n}"}) {
        const auto hint = error_hint(parse_err(script));
        ASSERT_TRUE(hint.has_value()) << script;
        EXPECT_EQ(*hint, "repeat N {  \u2014 lower case, one space before N; a loop's lines cannot hold another repeat")
            << script;
    }
    // The name must match up to its closing quote; 'repeated' only begins like 'repeat' and is no
    // loop header.
    EXPECT_NE(error_hint("Line 1: unknown command 'repeated'"), error_hint("Line 1: unknown command 'repeat'"));
}

// Each name in a hint is put back into a real command, so a hint cannot go on offering a name that
// the parser refuses.
TEST(ErrorHint, UnknownNamesListOnlyNamesAScriptAccepts) {
    // Takes the text after the first colon, splits it at commas and strips leading spaces: "kinds:
    // a, b" gives a and b.
    const auto names = [](const std::string& hint) {
        std::vector<std::string> out;
        std::string rest = hint.substr(hint.find(':') + 1);
        // With no comma left, find returns npos and min turns it into the end of the text. The
        // last name is then taken, at becomes size + 1 and the loop ends; stopping at size instead
        // would lose an empty name after a trailing comma.
        for (std::size_t at = 0; at <= rest.size();) {
            const auto comma = std::min(rest.find(',', at), rest.size());
            std::string name = rest.substr(at, comma - at);
            name.erase(0, name.find_first_not_of(' '));
            out.push_back(name);
            at = comma + 1;
        }
        return out;
    };
    const auto brushes = names(*error_hint(parse_err("brush smudgy")));
    EXPECT_GE(brushes.size(), 25u);
    for (const auto& b : brushes) EXPECT_TRUE(parse_script("brush " + b)) << b;
    const auto modes = names(*error_hint(parse_err("blend lighterer")));
    // An exact count, where the brushes have only a lower bound: a new mode in the hint changes
    // this number, and the positions below if it is listed before them.
    EXPECT_EQ(modes.size(), 27u);
    // Each mode by its full name, not a short alias.
    EXPECT_EQ(modes.at(6), "darkercolor");
    EXPECT_EQ(modes.at(11), "lightercolor");
    for (const auto& m : modes) EXPECT_TRUE(parse_script("blend " + m)) << m;
}

// size() counts bytes, not characters: in UTF-8 the dash in the title takes three and the
// multiplication sign two. An edit to the script has to update these figures.
TEST(DefaultScript, IsTheLandscapeText) {
    EXPECT_EQ(kDefaultScript.size(), 1582u);
    EXPECT_EQ(std::count(kDefaultScript.begin(), kDefaultScript.end(), '\n'), 113);
    EXPECT_TRUE(kDefaultScript.ends_with("scatter 12 500,465 700,560\n"));
    EXPECT_TRUE(kDefaultScript.starts_with("# Mountain Lake Landscape \u2014 800\u00D7600\n"));
}

// Strokes and rectangles are picked by position, so the order of the script's drawing lines
// matters here. Wiggle and scatter place points by offsets, and the comparison at the end holds
// only if those repeat from one parse to the next.
TEST(DefaultScript, ExpandsIntoTheLandscape) {
    const auto cmds = parse_ok(kDefaultScript);

    std::vector<std::string> layers;
    for (const auto& l : only<CreateLayer>(cmds)) layers.push_back(l.name);
    EXPECT_EQ(layers, (std::vector<std::string>{"Sky", "FarMountains", "MidMountains", "Lake", "Shore", "Ground",
                                                "Flowers"}));
    EXPECT_EQ(only<SetBlendMode>(cmds), (std::vector<SetBlendMode>{{"", "multiply"}}));
    EXPECT_EQ(only<SetColor>(cmds).size(), 12u);
    EXPECT_EQ(only<SetBrush>(cmds).size(), 39u);
    EXPECT_TRUE(only<VectorTriangle>(cmds).empty());

    // The sky gradient: 24 bands across x over the top 400 units, then the lake.
    const auto rects = only<FillRect>(cmds);
    ASSERT_EQ(rects.size(), 25u);
    // Band i starts at i / 24 of the width, for example band 6 at 0.25, and reaches from the top
    // down to 400 / 600.
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_FLOAT_EQ(rects[i].y1, 0.0f);
        EXPECT_FLOAT_EQ(rects[i].y2, 400.0f / 600.0f);
        EXPECT_FLOAT_EQ(rects[i].x1, static_cast<float>(i) / 24.0f);
        // A # and eight hex digits, of which the last two are the alpha: FF is opaque.
        EXPECT_EQ(rects[i].color.size(), 9u);
        EXPECT_TRUE(rects[i].color.ends_with("FF"));
    }
    // 0.75 * 255 is 191.25, stored as 191, or BF in hex. The lake begins at 380, so it overlaps
    // the lowest 20 units of the sky.
    EXPECT_EQ(rects[24], (FillRect{"#3A7CC3BF", 0.0f, 380.0f / 600.0f, 1.0f, 1.0f}));  // the lake at opacity 0.75

    // Clouds (one path), the sun (one dab), four ramped bezier curves (30 + 30 + 32 + 28
    // segments), the ramped shore, ground and grass (16 pieces each) and three flower scatters.
    const auto strokes = only<Stroke>(cmds);
    // The terms follow drawing order and add up to 173. The indexes below rely on that: 0 is the
    // clouds, 1 the sun, 2 the first ridge piece, and the last three are the flowers. A wrong
    // total has to stop the test before they are used.
    ASSERT_EQ(strokes.size(), 1u + 1u + 120u + 16u + 16u + 16u + 3u);
    const Stroke& clouds = strokes[0];
    EXPECT_EQ(clouds.brush, "clouds");
    EXPECT_EQ(clouds.points.size(), 4u);
    EXPECT_FLOAT_EQ(clouds.opacity, 0.08f);
    EXPECT_EQ(clouds.size, 120.0f);
    EXPECT_NEAR(clouds.points[0].y * 600, 80.0, 4.0);  // moved by the wiggle of 4 at most
    const Stroke& sun = strokes[1];
    EXPECT_EQ(sun.color, "#FFF8DC");
    EXPECT_EQ(sun.spacing, 0.01f);
    EXPECT_FLOAT_EQ(sun.opacity, 0.12f);
    EXPECT_EQ(sun.points[0], (Point{660.0f / 800.0f, 90.0f / 600.0f}));

    const Stroke& first_ridge = strokes[2];
    EXPECT_EQ(first_ridge.brush, "rock");
    EXPECT_EQ(first_ridge.color, "#7B8FA8");
    // A stroke holds a single opacity, so a ramped curve is cut into strokes of two points, one
    // for each segment. This piece gets 0.25 * 0.30 = 0.075.
    EXPECT_EQ(first_ridge.points.size(), 2u);
    EXPECT_FLOAT_EQ(first_ridge.opacity, 0.25f * 0.30f);

    const auto flowers = std::vector<Stroke>(strokes.end() - 3, strokes.end());
    // One scatter line makes one stroke with a point for each count; the script's closing "scatter
    // 12" gives the last entry.
    const std::size_t dots[] = {18, 14, 12};
    const char* colours[] = {"#E84060", "#FFD740", "#E86090"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(flowers[i].points.size(), dots[i]);
        EXPECT_EQ(flowers[i].color, colours[i]);
        EXPECT_EQ(flowers[i].brush, "bristle");
        EXPECT_EQ(flowers[i].size, 12.0f);  // scatter_size, not the brush size
        EXPECT_EQ(flowers[i].spacing, 999.0f);
    }

    // The parse is deterministic.
    EXPECT_EQ(parse_script(kDefaultScript), parse_script(kDefaultScript));
}
