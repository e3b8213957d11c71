// Panel views are tested as data: call the view with a small state and
// input, then look into the element tree.
#include "panels/layer_details/view.hpp"

#include <mesk/ui/inspect.hpp>

#include <gtest/gtest.h>

using namespace mesk::ordra_gui::panels;

TEST(LayerDetailsView, ShowsItsTitle) {
    const mesk::ui::Element body = layer_details::view({}, {});
    EXPECT_EQ(mesk::ui::text_content(body), "Layer Details");
}
