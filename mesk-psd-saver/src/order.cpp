/*
 * Turns a flat list of layers, linked by parent ids, into the linear record sequence of a PSD, in
 * which a group becomes a divider record, then its contents, then its own record. order_records
 * checks the links, walks down from the parentless layers through order_pointers and returns
 * records that point at the caller's layers. order_for_export runs it and turns the records into
 * independent layer copies. order_layers does the same walk on layer values without those checks.
 */
#include "mesk/psd_saver/order.hpp"

#include <fmt/format.h>

#include <unordered_map>

namespace mesk::psd_saver {

using protocol::Layer;
using protocol::LayerType;

// Siblings come out in list order, because every group scans the full list for its children. An id
// enters the ordered set after its subtree is done, so the caller must pass parent links that form
// no loop of several groups.
void order_layers(std::size_t index, std::span<const Layer> export_list, std::unordered_set<std::uint64_t>& ordered,
                  std::vector<Layer>& output) {
    const Layer& layer = export_list[index];
    if (layer.layer_type == LayerType::Group) {
        Layer divider = layer.clone();
        divider.name = "</Layer group>";
        divider.is_section_divider = true;
        output.push_back(std::move(divider));
        for (std::size_t i = 0; i < export_list.size(); ++i) {
            const Layer& child = export_list[i];
            // A group listed as its own parent is never entered from inside itself.
            if (child.parent_id == layer.id && i != index && !ordered.contains(child.id))
                order_layers(i, export_list, ordered, output);
        }
        Layer own = layer.clone();
        own.is_section_divider = false;
        output.push_back(std::move(own));
    } else {
        output.push_back(layer.clone());
    }
    ordered.insert(layer.id);
}

namespace {

constexpr std::string_view kDividerName = "</Layer group>";

// The records of export_list[index] (its whole subtree for a group).
void order_pointers(std::size_t index, std::span<const Layer* const> export_list,
                    std::unordered_set<std::uint64_t>& ordered, std::vector<ExportRecord>& output) {
    const Layer& layer = *export_list[index];
    if (layer.layer_type == LayerType::Group) {
        // Both records of a group point at the same layer; the flag and the name tell them apart.
        output.push_back({&layer, true, kDividerName});
        for (std::size_t i = 0; i < export_list.size(); ++i) {
            const Layer& child = *export_list[i];
            // A group listed as its own parent is never entered from inside itself.
            if (child.parent_id == layer.id && i != index && !ordered.contains(child.id))
                order_pointers(i, export_list, ordered, output);
        }
    }
    output.push_back({&layer, false, layer.name});
    ordered.insert(layer.id);
}

}  // namespace

// The records borrow the layers, so these must outlive the result.
std::expected<std::vector<ExportRecord>, std::string> order_records(std::span<const Layer* const> layers) {
    std::vector<const Layer*> export_list;
    export_list.reserve(layers.size());
    // Dividers in the input are dropped, since the walk creates a new one for each group.
    for (const Layer* l : layers)
        if (!l->is_section_divider) export_list.push_back(l);

    std::unordered_map<std::uint64_t, std::size_t> by_id;
    by_id.reserve(export_list.size());
    // The walk finds children and marks finished layers by id alone, so two layers sharing an id
    // could not be told apart.
    for (std::size_t i = 0; i < export_list.size(); ++i)
        if (!by_id.emplace(export_list[i]->id, i).second)
            return std::unexpected(fmt::format("Cannot export PSD hierarchy with duplicate layer id {}",
                                               export_list[i]->id));

    for (const Layer* l : export_list) {
        if (!l->parent_id) continue;
        const auto it = by_id.find(*l->parent_id);
        if (it == by_id.end())
            return std::unexpected(
                fmt::format("Cannot export PSD layer '{}' with missing parent {}", l->name, *l->parent_id));
        if (export_list[it->second]->layer_type != LayerType::Group)
            return std::unexpected(fmt::format("Cannot export PSD layer '{}' because parent {} is not a group",
                                               l->name, *l->parent_id));
    }

    std::unordered_set<std::uint64_t> ordered;
    std::vector<ExportRecord> output;
    // Two records per layer is the most possible, reached when all are groups.
    output.reserve(export_list.size() * 2);
    for (std::size_t i = 0; i < export_list.size(); ++i)
        if (!export_list[i]->parent_id) order_pointers(i, export_list, ordered, output);

    // Two groups that name each other as parent pass the checks above, but no parentless layer
    // leads to them. With unique ids, a smaller set means such layers were left out.
    if (ordered.size() < export_list.size())
        return std::unexpected(std::string("Cannot export PSD hierarchy because one or more layers are unreachable"));
    // The limit applies to records, so a group counts twice.
    if (output.size() > kMaxPsdRecords)
        return std::unexpected(std::string("PSD layer count exceeds the format's signed 16-bit limit"));
    return output;
}

std::expected<std::vector<Layer>, std::string> order_for_export(std::span<const Layer> layers) {
    std::vector<const Layer*> pointers;
    pointers.reserve(layers.size());
    for (const Layer& l : layers) pointers.push_back(&l);
    auto records = order_records(pointers);
    if (!records) return std::unexpected(std::move(records.error()));
    std::vector<Layer> output;
    output.reserve(records->size());
    for (const ExportRecord& r : *records) {
        // A divider is a full clone of its group in which the name and the flag are replaced.
        Layer copy = r.layer->clone();
        copy.name = std::string(r.name);
        copy.is_section_divider = r.divider;
        output.push_back(std::move(copy));
    }
    return output;
}

}  // namespace mesk::psd_saver
