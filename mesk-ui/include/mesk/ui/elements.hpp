#pragma once
// Every element of the toolkit, for view code that uses many of them.

#include <mesk/ui/button.hpp>
#include <mesk/ui/canvas.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/pane_grid.hpp>
#include <mesk/ui/pick_list.hpp>
#include <mesk/ui/responsive.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/shader.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_editor.hpp>
#include <mesk/ui/text_input.hpp>
#include <mesk/ui/toggler.hpp>
#include <mesk/ui/tooltip.hpp>
