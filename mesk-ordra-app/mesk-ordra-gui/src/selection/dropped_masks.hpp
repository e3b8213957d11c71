#pragma once
// Selections the history no longer needs: their storage goes back to the
// selection tools' pool, where the next mask of that canvas finds it ready.

#include <mesk/selection/mask_pool.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace mesk::ordra_gui::selection {

inline void drop_masks(std::vector<std::optional<std::vector<std::uint8_t>>>& records) {
    for (auto& record : records)
        if (record) mesk::selection::recycle_mask(std::move(*record));
    records.clear();
}

}  // namespace mesk::ordra_gui::selection
