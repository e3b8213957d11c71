/*
 * Checks parse_line one script line at a time: the state it changes, the commands it returns, the
 * exact error texts and the geometry of the shapes. Within a test the ScriptState is often kept
 * between calls, so a line may depend on the settings of earlier ones and the order matters.
 * Tables of cases use a fresh state for each row instead. Expected coordinates assume the
 * reference canvas of 800 by 600, scaled to the range 0 to 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesk/script/parser.hpp"
#include "test_util.hpp"

using namespace mesk::script;
using namespace mesk::script::parser;
using mesk::script::testing::only;

namespace {

// Runs one line on a fresh state and returns its commands; fails the test on an error.
std::vector<ScriptCommand> line_ok(ScriptState& st, std::string_view line) {
    auto r = parse_line(st, line, 7);
    EXPECT_TRUE(r.has_value()) << line << ": " << (r ? "" : r.error());
    // EXPECT_TRUE does not stop the test, so a failed parse has to yield something; an empty list
    // avoids reading a value that is not there.
    return r ? *r : std::vector<ScriptCommand>{};
}

// Starts from a new state with no variables set by the test, so a $name in the line is reported as
// undefined.
std::string line_err(std::string_view line) {
    ScriptState st;
    auto r = parse_line(st, line, 7);
    EXPECT_FALSE(r.has_value()) << line;
    // If the line parses after all, the empty text makes the caller's comparison fail too.
    return r ? std::string() : r.error();
}

}  // namespace

// Covers what each setting stores: its default when the argument is left out, and the clamped
// value when the argument is out of range.
TEST(Commands, StateSettingsClampAndDefault) {
    // The member pointer lets one loop check a different field per row. Flow is stored as spacing
    // and runs the other way: 0.5 gives 0.4 and 2 gives 0.1. The ends are limited, so flow 0 gives
    // 2.0 and flow 10 still gives 0.1. The layer_opacity row checks that the brush opacity stays
    // at 1.
    const struct {
        const char* line;
        float ScriptState::*field;
        float value;
    } cases[] = {
        {"size", &ScriptState::size, 20},
        {"size 0", &ScriptState::size, 1},
        {"size -5", &ScriptState::size, 1},
        {"size 2*16", &ScriptState::size, 32},
        {"opacity 2", &ScriptState::opacity, 1},
        {"opacity -1", &ScriptState::opacity, 0},
        {"hardness", &ScriptState::hardness, 0.8f},
        {"hardness 0.25", &ScriptState::hardness, 0.25f},
        {"flow", &ScriptState::spacing, 0.4f},
        {"flow 0.5", &ScriptState::spacing, 0.4f},
        {"flow 0", &ScriptState::spacing, 2.0f},
        {"flow 10", &ScriptState::spacing, 0.1f},
        {"flow 2", &ScriptState::spacing, 0.1f},
        {"pressure_start 0.3", &ScriptState::pressure_start, 0.3f},
        {"pressure_end 3", &ScriptState::pressure_end, 1.0f},
        {"wiggle -2", &ScriptState::wiggle, 0},
        {"wiggle 4", &ScriptState::wiggle, 4},
        {"scatter_size", &ScriptState::scatter_size, 8},
        {"scatter_size 0.5", &ScriptState::scatter_size, 1},
        {"layer_opacity 0.5", &ScriptState::opacity, 1.0f},
    };
    for (const auto& c : cases) {
        // New for each row, so no setting leaks into the next one.
        ScriptState st;
        line_ok(st, c.line);
        // Allows for rounding in the last digits, as some values are the result of arithmetic.
        EXPECT_FLOAT_EQ(st.*(c.field), c.value) << c.line;
    }
}

// The command has to carry the value after clamping, the same one the state holds, and to set only
// the field that changed. One state is shared by all the lines here.
TEST(Commands, StateSettingsProduceTheirBrushCommand) {
    ScriptState st;
    EXPECT_EQ(line_ok(st, "size 0"), (std::vector<ScriptCommand>{SetBrush{.size = 1.0f}}));
    EXPECT_EQ(line_ok(st, "opacity 0.5"), (std::vector<ScriptCommand>{SetBrush{.opacity = 0.5f}}));
    EXPECT_EQ(line_ok(st, "hardness 2"), (std::vector<ScriptCommand>{SetBrush{.hardness = 1.0f}}));
    EXPECT_EQ(line_ok(st, "flow 2"), (std::vector<ScriptCommand>{SetBrush{.spacing = 0.1f}}));
    // Pressure gives no command: it only takes effect when strokes are built from the state. The
    // short form sets the start and the end together.
    EXPECT_TRUE(line_ok(st, "pressure 0.3").empty());
    EXPECT_EQ(st.pressure_start, 0.3f);
    EXPECT_EQ(st.pressure_end, 0.3f);
    // Wiggle and scatter size likewise live in the state alone.
    EXPECT_TRUE(line_ok(st, "wiggle 3").empty());
    EXPECT_TRUE(line_ok(st, "scatter_size 3").empty());
    EXPECT_EQ(line_ok(st, "layer_opacity 0.25"), (std::vector<ScriptCommand>{SetLayerOpacity{"", 0.25f}}));
    EXPECT_EQ(line_ok(st, "layer_opacity 2"), (std::vector<ScriptCommand>{SetLayerOpacity{"", 1.0f}}));
    EXPECT_EQ(st.opacity, 0.5f);  // the brush opacity set above
    // Runs on its own state, so the failing line does not disturb st.
    EXPECT_EQ(line_err("size 1+"), "Line 7: unexpected end of expression");
}

// Fixes which parts of a line keep their spelling and which are normalised.
TEST(Commands, NamedAndWordCommands) {
    ScriptState st;
    // The name may hold several words; the run of two spaces comes back as one.
    EXPECT_EQ(line_ok(st, "layer My  Sky"), (std::vector<ScriptCommand>{CreateLayer{"My Sky", "raster"}}));
    // Command words match in any letter case.
    EXPECT_EQ(line_ok(st, "LAYER Sky"), (std::vector<ScriptCommand>{CreateLayer{"Sky", "raster"}}));
    // The command also records the script line it came from, here the 7 passed by line_ok.
    EXPECT_EQ(line_ok(st, "select_layer Far   Hills"), (std::vector<ScriptCommand>{SelectLayer{"Far Hills", 7}}));
    // The brush name keeps the user's capitals, while the blend mode below is stored in lower
    // case. Code that compares brush names has to allow for that.
    EXPECT_EQ(line_ok(st, "brush Watercolor"), (std::vector<ScriptCommand>{SetBrush{.style = "Watercolor"}}));
    EXPECT_EQ(st.brush, "Watercolor");
    EXPECT_EQ(line_ok(st, "blend Multiply"), (std::vector<ScriptCommand>{SetBlendMode{"", "multiply"}}));
    EXPECT_EQ(st.blend_mode, "multiply");
    // Colours are checked but passed on as typed: a doubled #, a missing # and even the trailing
    // ZZ survive into both the command and the state.
    EXPECT_EQ(line_ok(st, "color ##ff0000"), (std::vector<ScriptCommand>{SetColor{"##ff0000"}}));
    EXPECT_EQ(line_ok(st, "Color FF0000"), (std::vector<ScriptCommand>{SetColor{"FF0000"}}));
    EXPECT_EQ(line_ok(st, "color #FF0000ZZ"), (std::vector<ScriptCommand>{SetColor{"#FF0000ZZ"}}));
    EXPECT_EQ(st.color, "#FF0000ZZ");
}

TEST(Commands, Variables) {
    ScriptState st;
    // A $ in front of the name is dropped, so the variable is stored as x.
    EXPECT_TRUE(line_ok(st, "var $x 10").empty());
    EXPECT_EQ(st.variables.at("x"), 10.0f);
    // Setting a name again replaces its value.
    line_ok(st, "var x 1+2");
    EXPECT_EQ(st.variables.at("x"), 3.0f);
    // Only the first word after the name is the value, so the spaces cut the expression to 1. The
    // same sum without spaces gave 3 above.
    line_ok(st, "var x 1 + 2");
    EXPECT_EQ(st.variables.at("x"), 1.0f);
    // Uses the 1 left in x by the line before, hence 2. All leading $ signs go, and the capital
    // stays: names are case-sensitive, as the check for y shows.
    line_ok(st, "var $$Y 2*$x");
    EXPECT_EQ(st.variables.at("Y"), 2.0f);
    EXPECT_EQ(st.variables.count("y"), 0u);
}

// Each pair acts like the command of that name, and the commands come out in the order the pairs
// were written.
TEST(Commands, SetAppliesPairsInOrder) {
    ScriptState st;
    EXPECT_EQ(line_ok(st, "set brush=oil size=30 opacity=0.8"),
              (std::vector<ScriptCommand>{SetBrush{.style = "oil"}, SetBrush{.size = 30.0f},
                                          SetBrush{.opacity = 0.8f}}));
    // Keys match in any letter case, while the value Pen keeps its capital. Flow again arrives as
    // spacing: 2 becomes 0.1.
    EXPECT_EQ(line_ok(st, "set Size=31 STYLE=Pen color=#00ff00 flow=2 hardness=0.1"),
              (std::vector<ScriptCommand>{SetBrush{.size = 31.0f}, SetBrush{.style = "Pen"}, SetColor{"#00ff00"},
                                          SetBrush{.spacing = 0.1f}, SetBrush{.hardness = 0.1f}}));
    // These keys change only the state, so no command comes back. Order matters here: pressure=0.5
    // sets both ends, then pressure_end=0.9 replaces the second. scatter_sz is accepted as a name
    // for the scatter size.
    EXPECT_TRUE(line_ok(st, "set wiggle=2 pressure=0.5 pressure_end=0.9 scatter_sz=5").empty());
    EXPECT_EQ(st.wiggle, 2.0f);
    EXPECT_EQ(st.pressure_start, 0.5f);
    EXPECT_EQ(st.pressure_end, 0.9f);
    EXPECT_EQ(st.scatter_size, 5.0f);
    // With no pairs there is nothing to do, and that is not an error.
    EXPECT_TRUE(line_ok(st, "set").empty());
}

// Pins the exact wording. error_hint searches these texts for fixed words, so a changed message
// should be checked against its rules as well.
TEST(Commands, ErrorTexts) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"drow 1,2", "Line 7: unknown command 'drow'"},
        {"REPEAT 3 {", "Line 7: unknown command 'REPEAT'"},
        {"layer", "Line 7: layer name missing"},
        {"select_layer", "Line 7: layer name missing"},
        {"vector_layer Shapes", "Line 7: vector_layer is unavailable in the public engine API; use layer"},
        {"brush", "Line 7: brush style missing"},
        {"color", "Line 7: color hex missing"},
        {"color #FF00", "Line 7: invalid hex color 'FF00'"},
        {"color #GG0000", "Line 7: invalid red"},
        {"blend", "Line 7: blend mode missing"},
        // A misspelt name is said, not drawn silently with the round brush or Normal.
        {"brush watercolour", "Line 7: unknown brush 'watercolour'"},
        {"set size=3 brush=a=b", "Line 7: unknown brush 'a=b'"},
        {"set style=hard_round", "Line 7: unknown brush 'hard_round'"},
        {"blend multiplied", "Line 7: unknown blend mode 'multiplied'"},
        {"blend passthrough", "Line 7: unknown blend mode 'passthrough'"},
        {"var x", "Line 7: var requires name value"},
        {"var x $q", "Line 7: undefined variable 'q'"},
        {"set size 30", "Line 7: set syntax: key=value"},
        {"set Speed=3", "Line 7: unknown set key 'Speed'"},
        {"set color=#12", "Line 7: invalid hex color '12'"},
        {"set size=abc", "Line 7: unexpected character 'a' in expression"},
        {"draw 100,100", "Line 7: draw needs at least 2 points"},
        {"draw", "Line 7: draw needs at least 2 points"},
        {"draw 100;100 200,200", "Line 7: invalid point 100;100"},
        {"draw 100, 200 300,400", "empty expression"},
        {"draw 0,$q 1,1", "undefined variable 'q'"},
        {"line 0,0", "Line 7: line expects x1,y1 x2,y2"},
        {"line 0,0 10", "Line 7: invalid line coordinates"},
        {"line 0,0 10,q", "unexpected character 'q' in expression"},
        {"rect 0,0", "Line 7: rect expects x1,y1 x2,y2"},
        {"fill 0,0 1,2,3", "Line 7: invalid rect coordinates"},
        {"circle", "Line 7: circle expects cx,cy"},
        {"circle 5", "Line 7: invalid circle center"},
        {"circle 5,$r", "undefined variable 'r'"},
        {"triangle 0,0 100,0", "Line 7: triangle expects x1,y1 x2,y2 x3,y3"},
        {"triangle 0,0 100,0 50;80", "invalid triangle point 50;80"},
        {"bezier 0,0 1,1 2,2", "Line 7: bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]"},
        {"curve 0,0", "Line 7: bezier expects x1,y1 cx1,cy1 cx2,cy2 x2,y2 [steps]"},
        {"curve 0,0 1,1 2;2 3,3", "invalid bezier point 2;2"},
        {"bezier 0,0 1,1 2,2 3,3 many", "Line 7: unexpected character 'm' in expression"},
        {"scatter 10", "Line 7: scatter expects count x,y w,h [size]"},
        {"scatter 10 100", "Line 7: scatter expects count x,y w,h [size]"},
        {"scatter x 100,100", "Line 7: unexpected character 'x' in expression"},
        {"scatter 10 100,$q", "undefined variable 'q'"},
        {"scatter 10 100,100 $w,5", "Line 7: undefined variable 'w'"},
        {"scatter 10 100,100 300 50 $s", "Line 7: undefined variable 's'"},
        {"gradient 0,0 800,600 #87CEEB 30", "Line 7: gradient expects x1,y1 x2,y2 hex1 hex2 [hex3..] N"},
        {"gradient 0,0 800 #000000 #FFFFFF 3", "Line 7: invalid gradient coordinates"},
        {"gradient 0,0 800,600 #87CEEB #FFD700 #FF0000",
         "Line 7: gradient step count: unexpected character '#' in expression"},
        {"gradient $a,0 800,600 #000000 #FFFFFF 3", "undefined variable 'a'"},
        {"gradient 0,0 800,600 #000000 #FFFFFG 3", "invalid blue"},
    };
    // EXPECT_EQ lets the loop go on, so one run shows every row that differs.
    for (const auto& c : cases) EXPECT_EQ(line_err(c.line), c.error) << c.line;
}

// Covers the scaling of points to the canvas, the state values copied into a stroke, and the
// pressure ramp.
TEST(Commands, DrawAndLineMakePaths) {
    ScriptState st;
    const auto draw = only<Stroke>(line_ok(st, "DRAW 0,0 400,300 800,600"));
    // ASSERT, because the next lines index into the list.
    ASSERT_EQ(draw.size(), 1u);
    // 400 of 800 and 300 of 600 both give 0.5, so the middle point is exact and can be compared
    // with EXPECT_EQ.
    EXPECT_EQ(draw[0].points, (std::vector<Point>{{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    EXPECT_EQ(draw[0].color, "#000000");
    EXPECT_EQ(draw[0].brush, "round");
    EXPECT_EQ(draw[0].size, 20.0f);
    EXPECT_EQ(draw[0].spacing, 0.1f);

    // Extra arguments are ignored: one line.
    const auto line = only<Stroke>(line_ok(st, "line 10,10 20,20 30,30"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].points.size(), 2u);

    // Different start and end pressures turn one path into several strokes. Its two segments are
    // cut into 8 pieces each, 16 strokes in all.
    st.pressure_start = 0.2f;
    st.pressure_end = 1.0f;
    st.opacity = 0.5f;
    const auto ramp = only<Stroke>(line_ok(st, "draw 0,0 400,300 800,600"));
    ASSERT_GT(ramp.size(), 2u);
    // Opacity is pressure times the state's opacity: 0.2 * 0.5 = 0.1 at the start and 1.0 * 0.5 =
    // 0.5 at the end.
    EXPECT_FLOAT_EQ(ramp.front().opacity, 0.1f);
    EXPECT_FLOAT_EQ(ramp.back().opacity, 0.5f);
}

// Checks the filled shapes and the single dab of a circle. st collects settings on the way, so
// each shape also shows which of them it ignores.
TEST(Commands, RectCircleAndTriangle) {
    ScriptState st;
    st.color = "#112233";
    // The first corner is the lower right one. The corners keep the order in which they were
    // written, so x1 (700 / 800 = 0.875) is larger than x2.
    const auto rect = std::get<FillRect>(line_ok(st, "rect 700,500 100,100").at(0));
    EXPECT_EQ(rect.color, "#112233");
    EXPECT_FLOAT_EQ(rect.x1, 0.875f);
    EXPECT_FLOAT_EQ(rect.y1, 500.0f / 600.0f);
    EXPECT_FLOAT_EQ(rect.x2, 0.125f);
    EXPECT_FLOAT_EQ(rect.y2, 100.0f / 600.0f);
    // fill is another name for rect and has to give the same command.
    EXPECT_EQ(line_ok(st, "fill 700,500 100,100").at(0), ScriptCommand(rect));
    // A rectangle is filled at the current opacity, as a gradient band is.
    ScriptState faint;
    // The colour brings its own alpha: hex 80 is 128, and half of that is 64, or hex 40. The
    // doubled # is reduced to one in the result.
    faint.color = "##11223380";
    faint.opacity = 0.5f;
    EXPECT_EQ(std::get<FillRect>(line_ok(faint, "rect 0,0 10,10").at(0)).color, "#11223340");
    faint.color = "#112233";
    // Without an alpha the colour counts as opaque: 255 * 0.75 = 191.25, cut to 191, or hex BF.
    faint.opacity = 0.75f;
    EXPECT_EQ(std::get<FillRect>(line_ok(faint, "fill 0,0 10,10").at(0)).color, "#112233BF");

    // Set to a value the circle must not use; the dab below keeps its own spacing of 0.01.
    st.spacing = 0.7f;
    st.opacity = 0.5f;
    st.pressure_start = 0.5f;
    st.wiggle = 20;  // circles take no jitter
    const auto dab = std::get<Stroke>(line_ok(st, "circle 400,300").at(0));
    // A circle is a stroke between two points that almost coincide. The second x is written as a
    // sum so that it rounds like the computed one, since the comparison is exact.
    EXPECT_EQ(dab.points, (std::vector<Point>{{0.5f, 0.5f}, {0.5f + 0.0001f, 0.5f}}));
    EXPECT_EQ(dab.spacing, 0.01f);
    // Start pressure 0.5 times opacity 0.5.
    EXPECT_FLOAT_EQ(dab.opacity, 0.25f);

    const auto tri = std::get<VectorTriangle>(line_ok(st, "triangle 0,0 800,0 400,600").at(0));
    // The wiggle of 20 is still set, yet the corners come out exact: triangles are not jittered
    // either.
    EXPECT_EQ(tri, (VectorTriangle{{{0, 0}, {1, 0}, {0.5f, 1}}, "#112233", "#112233", 1.0f, true}));
}

// A curve has one point more than its steps, because both ends are included.
TEST(Commands, BezierStepsAndCurveAlias) {
    // Without a count there are 40 steps. Counts of 2 and -7 are both raised to 4, giving 5
    // points. Brackets around the count, as the usage text writes them, are ignored.
    const struct {
        const char* line;
        std::size_t points;
    } cases[] = {
        {"bezier 0,0 10,10 20,20 30,30", 41},
        {"bezier 0,0 10,10 20,20 30,30 2", 5},
        {"bezier 0,0 10,10 20,20 30,30 [12]", 13},
        {"bezier 0,0 10,10 20,20 30,30 -7", 5},
        {"curve 0,0 10,10 20,20 30,30 [12]", 13},
    };
    for (const auto& c : cases) {
        ScriptState st;
        const auto strokes = only<Stroke>(line_ok(st, c.line));
        // The pressure is constant in a fresh state, so the curve stays a single stroke.
        ASSERT_EQ(strokes.size(), 1u) << c.line;
        EXPECT_EQ(strokes[0].points.size(), c.points) << c.line;
    }
    ScriptState st;
    // curve is another name for bezier. The full commands are compared, not only the number of
    // points.
    EXPECT_EQ(line_ok(st, "bezier 0,0 10,10 20,20 30,30 6"), line_ok(st, "curve 0,0 10,10 20,20 30,30 6"));
    // Control points are clamped to the reference canvas before sampling.
    EXPECT_EQ(line_ok(st, "bezier 0,0 1000,300 20,20 30,30"), line_ok(st, "bezier 0,0 800,300 20,20 30,30"));
}

// Covers the optional arguments of scatter, which fill in width, height and size from left to
// right.
TEST(Commands, ScatterShapes) {
    // The state is taken by value, so the calls do not affect each other, and it defaults to a
    // fresh one.
    const auto scatter = [](std::string_view line, ScriptState st = {}) {
        auto cmds = parse_line(st, line, 1);
        EXPECT_TRUE(cmds.has_value()) << line;
        return std::get<Stroke>(cmds->at(0));
    };
    // Turns the points back into reference units before comparing. The margin of 0.01 absorbs
    // float rounding at the edges of the box.
    const auto inside = [](const Stroke& s, float x0, float y0, float w, float h) {
        for (const Point& p : s.points) {
            if (p.x * 800 < x0 - 0.01f || p.x * 800 > x0 + w + 0.01f) return false;
            if (p.y * 600 < y0 - 0.01f || p.y * 600 > y0 + h + 0.01f) return false;
        }
        return true;
    };

    // With nothing after the position, the box is 200 by 100 and the size is 12.
    const auto a = scatter("scatter 10 100,100");
    EXPECT_EQ(a.points.size(), 10u);
    EXPECT_EQ(a.size, 12.0f);
    EXPECT_EQ(a.spacing, 999.0f);
    EXPECT_TRUE(inside(a, 100, 100, 200, 100));
    // For index 0 both offsets are zero, so the first point sits on the corner of the box.
    EXPECT_EQ(a.points[0], (Point{100.0f / 800, 100.0f / 600}));

    // A single number after the position is the width; the height keeps its default of 100. The
    // second check shows that the width was really used, as some point lies beyond 200.
    const auto b = scatter("scatter 10 100,100 300");
    EXPECT_TRUE(inside(b, 100, 100, 300, 100));
    EXPECT_FALSE(inside(b, 100, 100, 200, 100));

    const auto c = scatter("scatter 10 100,100 300 50 4");
    EXPECT_TRUE(inside(c, 100, 100, 300, 50));
    EXPECT_EQ(c.size, 4.0f);

    // The box may also be written as one pair, with brackets around it. The points equal those of
    // the spaced form although the size differs, so the size has no influence on the positions.
    const auto d = scatter("scatter 10 100,100 [300,50] [6]");
    EXPECT_EQ(d.points, c.points);
    EXPECT_EQ(d.size, 6.0f);

    // A count of zero still gives a stroke, just one without points.
    EXPECT_TRUE(scatter("scatter 0 100,100").points.empty());

    // Opacity is the start pressure times the state's opacity, 0.4 * 0.5 = 0.2. The size comes
    // from scatter_size because the line names none.
    ScriptState st;
    st.opacity = 0.5f;
    st.pressure_start = 0.4f;
    st.scatter_size = 3;
    const auto e = scatter("scatter 3 100,100", st);
    EXPECT_FLOAT_EQ(e.opacity, 0.2f);
    EXPECT_EQ(e.size, 3.0f);
}

TEST(Commands, GradientBands) {
    ScriptState st;
    const auto rects = only<FillRect>(line_ok(st, "gradient 0,0 800,600 #87CEEB #FFD700 30"));
    EXPECT_EQ(rects.size(), 30u);
    // Everything between the corners and the last word is a colour stop, so three stops work too.
    // The count may stand in brackets.
    EXPECT_EQ(only<FillRect>(line_ok(st, "gradient 0,0 800,600 #87CEEB #FFD700 #FF0000 [7]")).size(), 7u);
    // Zero bands is a valid request that draws nothing.
    EXPECT_TRUE(line_ok(st, "gradient 0,0 800,600 #87CEEB #FFD700 0").empty());
    const auto three = only<FillRect>(line_ok(st, "gradient 0,0 800,0 #000000 #FFFFFF 2"));
    ASSERT_EQ(three.size(), 2u);
    // A band takes the colour at its middle: the first of two lies at 0.25, and 255 * 0.25 = 63.75
    // is cut to 63, or hex 3F. The final FF is the full opacity of the fresh state.
    EXPECT_EQ(three[0].color, "#3F3F3FFF");
}
