/*
 * Supplies a ready-made drawing script as one string constant with a view over it. The text paints
 * a landscape from back to front, starting with the sky and ending with the flowers, so the order
 * of its layers matters. Nothing here parses or runs the text, so a slip in it shows only once the
 * script is used.
 */
#include "mesk/script/default_script.hpp"

namespace mesk::script {

// 113 lines, each ending with a line feed.
static constexpr char kText[] = R"MESK(# Mountain Lake Landscape — 800×600
# Back-to-front drawing

layer Sky
gradient 0,0 800,400 #4A80C9 #A0D8F0 24

brush clouds
opacity 0.20
size 120
hardness 0.05
wiggle 4
pressure 0.4
draw 100,80  280,60  520,70  700,55

color #FFF8DC
size 160
opacity 0.30
hardness 0.05
circle 660,90

layer FarMountains
blend multiply

brush rock
color #7B8FA8
size 200
opacity 0.30
hardness 0.35
wiggle 2
pressure_start 0.25
pressure_end 0.55
bezier 0,400 180,220 380,260 480,240 30

brush rock
color #6B7E9A
size 180
opacity 0.35
hardness 0.40
wiggle 3
pressure_start 0.30
pressure_end 0.60
bezier 320,400 520,180 640,240 800,350 30

layer MidMountains

brush rock
color #5A6D85
size 170
opacity 0.50
hardness 0.45
wiggle 4
pressure_start 0.35
pressure_end 0.70
bezier 0,420 240,200 500,260 800,400 32

color #4A5C73
size 140
opacity 0.65
hardness 0.55
pressure_start 0.40
pressure_end 0.75
bezier 0,400 160,260 360,340 580,380 28

layer Lake
color #3A7CC3
opacity 0.75
rect 0,380 800,600

layer Shore

brush meadow
color #4A7A3F
size 90
opacity 0.85
hardness 0.35
wiggle 6
pressure_start 0.50
pressure_end 0.90
draw 0,430 180,390 350,415 550,395 750,430

layer Ground

brush meadow
color #3A6B2E
size 110
opacity 0.80
hardness 0.30
pressure_start 0.60
pressure_end 0.85
draw 0,460 800,465

brush meadow
color #5A8B3E
size 35
opacity 0.40
hardness 0.50
wiggle 4
draw 0,490 220,475 450,495 650,480 800,492

layer Flowers

brush bristle
size 7
opacity 0.90
hardness 0.80
color #E84060
scatter 18 60,460 300,560

color #FFD740
scatter 14 350,470 600,560

color #E86090
scatter 12 500,465 700,560
)MESK";

// The length is the array size less one, which leaves out the terminating zero. The view owns
// nothing but points at static storage, so copies of it stay valid for the whole program.
const std::string_view kDefaultScript{kText, sizeof(kText) - 1};

}  // namespace mesk::script
