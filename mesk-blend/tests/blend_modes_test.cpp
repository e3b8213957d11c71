/*
 * Checks the table of blend modes: each row sits at the index of its mode, its spellings agree
 * with each other, and no name leads to two modes. One Vocabulary for each kind of name gathers
 * names across the rows, so a clash shows up whichever two rows cause it. The last two tests pin
 * down the one mode kept out of effects, the fallback for unknown numbers and the helpers for
 * "|"-separated lists.
 */
#include "mesk/blend/blend_modes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace mesk::blend {
namespace {

// The result holds views, not copies, so the text behind the list must outlive it.
std::vector<std::string_view> entries(std::string_view list) {
    std::vector<std::string_view> out;
    for_each_entry(list, [&](std::string_view e) { out.push_back(e); });
    return out;
}

std::string without_spaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// Changes ASCII A to Z only, whatever the locale; other bytes pass through.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Every name a reader takes must lead to one mode only, or a file would open
// differently depending on the order of the rows.
class Vocabulary {
public:
    explicit Vocabulary(std::string what) : what_(std::move(what)) {}
    // A failed ASSERT leaves only this function, so the calling test goes on to its other names.
    void add(std::string_view name, BlendMode mode) {
        ASSERT_FALSE(name.empty()) << what_ << " of " << blend_mode_name(mode);
        // emplace keeps an existing entry, so it->second is the first mode that claimed the name.
        // A repeat for the same mode passes.
        const auto [it, fresh] = seen_.emplace(std::string(name), mode);
        EXPECT_TRUE(fresh || it->second == mode)
            << what_ << " \"" << name << "\" names both " << blend_mode_name(it->second) << " and "
            << blend_mode_name(mode);
    }

private:
    std::string what_;
    std::map<std::string, BlendMode> seen_;
};

TEST(BlendModeRows, EveryRowIsCompleteAndEveryNameLeadsToOneMode) {
    Vocabulary names("name"), labels("label"), psd_keys("PSD key"), descriptors("descriptor value"),
        effect_names("effect name"), kra_ops("KRA compositeop"), script_names("script name");
    for (std::size_t i = 0; i < kBlendModeCount; ++i) {
        const BlendModeRow& row = kBlendModes[i];
        SCOPED_TRACE(row.name());
        EXPECT_EQ(static_cast<std::size_t>(row.mode), i);
        names.add(row.name(), row.mode);
        labels.add(row.label, row.mode);
        // A label is the name spelt for reading; effect records store the
        // label the style editor shows and read it back by its name.
        EXPECT_EQ(without_spaces(row.label), row.name());
        // Only the name is lowered here, so a capital in effect_name itself fails.
        EXPECT_EQ(without_spaces(row.effect_name), lower(row.name()));

        EXPECT_EQ(row.psd_key.size(), 4u);
        psd_keys.add(row.psd_key, row.mode);
        // Aliases share the vocabulary of the main keys, so an alias cannot equal the main key of
        // another mode.
        for (std::string_view k : entries(row.psd_key_reads)) {
            EXPECT_EQ(k.size(), 4u) << k;
            psd_keys.add(k, row.mode);
        }
        // A row outside effects may share its descriptor with another mode, but it still needs
        // one.
        if (row.in_effects) {
            descriptors.add(row.descriptor, row.mode);
            if (!row.kra_descriptor.empty()) descriptors.add(row.kra_descriptor, row.mode);
            for (std::string_view d : entries(row.descriptor_reads)) descriptors.add(d, row.mode);
            effect_names.add(without_spaces(row.effect_name), row.mode);
        }
        EXPECT_FALSE(row.descriptor.empty());

        if (!row.kra_op.empty()) kra_ops.add(row.kra_op, row.mode);
        for (std::string_view op : entries(row.kra_reads)) {
            // Aliases must already be stored in lower case.
            EXPECT_EQ(op, lower(op));
            kra_ops.add(op, row.mode);
        }
        for (std::string_view s : entries(row.script_names)) {
            EXPECT_EQ(s, lower(s));
            script_names.add(s, row.mode);
        }
    }
}

TEST(BlendModeRows, OnlyPassThroughStaysOutOfEffectsScriptsAndKraOps) {
    for (const BlendModeRow& row : kBlendModes) {
        const bool pass = row.mode == BlendMode::PassThrough;
        EXPECT_EQ(row.in_effects, !pass) << row.name();
        EXPECT_EQ(row.script_names.empty(), pass) << row.name();
        EXPECT_EQ(row.kra_op.empty(), pass) << row.name();
    }
    EXPECT_EQ(kEffectBlendModeLabels.size(), kBlendModeCount - 1);
    EXPECT_EQ(kEffectBlendModeLabels.back(), "Luminosity");
}

TEST(BlendModeRows, NamesAndRowsOutsideTheEnumerationFallBackToNormal) {
    for (const BlendModeRow& row : kBlendModes) EXPECT_EQ(blend_mode_from_name(row.name()), row.mode);
    // The count is the first number past the last row.
    EXPECT_EQ(blend_mode_name(static_cast<BlendMode>(kBlendModeCount)), "Normal");
    EXPECT_EQ(blend_mode_row(static_cast<BlendMode>(200)).mode, BlendMode::Normal);
    // Lookup by name is exact: the spaced label and the lower-case form are both refused.
    EXPECT_FALSE(blend_mode_from_name("Linear Burn"));
    EXPECT_FALSE(blend_mode_from_name("normal"));
    EXPECT_TRUE(list_holds("a|bc|d", "bc"));
    // Entries match whole: "b" is only the start of "bc".
    EXPECT_FALSE(list_holds("a|bc|d", "b"));
    EXPECT_FALSE(list_holds("", ""));
    EXPECT_EQ(list_first("x y|z"), "x y");
}

}  // namespace
}  // namespace mesk::blend
