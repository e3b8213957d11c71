/*
 * Maps Krita composite op names to blend modes and back through the blend mode rows, with Normal
 * as the fallback both ways.
 */
#include "mesk/kra/composite_op.hpp"

#include "mesk/blend/blend_modes.hpp"
#include "mesk/support/text.hpp"

namespace mesk::kra {

using blend::BlendMode;

namespace kra_import {
BlendMode blend_mode_from_composite_op(std::string_view name) {
    const std::string lower = text::to_lower(name);
    // The first matching row wins; without the empty check, an empty name would equal the kra_op
    // of a mode that has none.
    for (const auto& row : blend::kBlendModes)
        if ((!row.kra_op.empty() && row.kra_op == lower) || blend::list_holds(row.kra_reads, lower)) return row.mode;
    return BlendMode::Normal;
}
}  // namespace kra_import

namespace kra_export {
std::string_view composite_op_name(BlendMode mode) {
    const std::string_view op = blend::blend_mode_row(mode).kra_op;
    // A mode without a kra_op is written under Normal's name, so the file's compositeop no longer
    // tells it from Normal.
    return op.empty() ? blend::blend_mode_row(BlendMode::Normal).kra_op : op;
}
}  // namespace kra_export

}  // namespace mesk::kra
