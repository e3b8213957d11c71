/*
 * Checks a finished layout for boxes outside their parent, text larger than its box or covering
 * other text, and scroll areas too low to use. One recursive walk turns relative positions into
 * absolute ones, records faults and collects the visible text runs; the overlap check needs all
 * the runs, so it comes after the walk. The faults can then be printed as text, and a separate
 * function measures how far down a node's content reaches.
 */
#include <mesk/ui/layout_audit.hpp>

#include <cstdio>
#include <optional>
#include <utility>

namespace mesk::ui {

namespace {

// Half a pixel of rounding between a parent and its children is not a fault.
constexpr float kTolerance = 0.5f;

// A right edge at 100.5 passes against 100, and one at 100.6 does not. The two flags free the
// bottom edge and the horizontal edges; the top edge is checked in any case.
bool inside(const Rect& r, const Rect& outer, bool may_run_below, bool may_run_sideways = false) {
    return (may_run_sideways || (r.x >= outer.x - kTolerance && r.right() <= outer.right() + kTolerance)) &&
           r.y >= outer.y - kTolerance && (may_run_below || r.bottom() <= outer.bottom() + kTolerance);
}

bool empty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

struct TextRunSeen {
    Rect ink;
    const std::string* label;
    // The stacks above the run, with the layer it sits in: runs in different
    // layers of one stack may overlap.
    std::vector<std::pair<const Node*, std::size_t>> layers;
};

// The layers and the clip describe the node being visited and are restored on the way back up,
// while faults and texts grow over the whole walk.
struct Walker {
    std::vector<LayoutFault> faults;
    std::vector<TextRunSeen> texts;
    std::vector<std::pair<const Node*, std::size_t>> layers;
    std::optional<Rect> clip;  // what clipping ancestors leave visible; none: nothing

    static Vector inner_of(const Rect& r) { return {r.x, r.y}; }
    static std::string text_of(const std::string* label) { return label ? *label : std::string(); }

    void walk(const Node& node, Vector origin, const Rect& parent, bool may_run_below, bool may_run_sideways,
              bool cropped) {
        // Node positions are relative to the parent, so `origin` is the parent's absolute top left
        // corner.
        const Rect r = node.bounds().translated(origin);
        if (!empty(r) && !cropped && !inside(r, parent, may_run_below, may_run_sideways))
            faults.push_back({LayoutFault::Kind::OutsideParent, r, parent, text_of(node.label), {}});
        if (node.flags & TextRun) {
            // A run larger than its node is drawn past it or cut.
            const Rect ink = node.ink.translated(inner_of(r));
            if (!empty(ink)) {
                if (!inside(ink, r, false))
                    faults.push_back({LayoutFault::Kind::TextCut, ink, r, text_of(node.label), {}});
                // Only what is shown can cover another text.
                if (auto shown = clip ? ink.intersection(*clip) : std::nullopt)
                    texts.push_back({*shown, node.label, layers});
            }
        }
        // The first child is taken as the scrolled content. A low area is a fault only if that
        // content is taller than it.
        if ((node.flags & ScrollsChildren) && !node.children.empty() && r.height < kMinScrollHeight &&
            node.children.front().size.height > r.height + kTolerance)
            faults.push_back({LayoutFault::Kind::Unreachable, r, node.children.front().bounds().translated({r.x, r.y}),
                              {}, {}});
        const Vector inner{r.x, r.y};
        const bool scrolls = (node.flags & ScrollsChildren) != 0;
        const bool sideways = (node.flags & ScrollsSideways) != 0;
        const auto outer_clip = clip;
        // Once the clip is none it stays none for the whole subtree, so text in there is not
        // recorded for the overlap check.
        if ((node.flags & ClipsChildren) && clip) clip = clip->intersection(r);
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (node.flags & LayersChildren) layers.emplace_back(&node, i);
            walk(node.children[i], inner, r, scrolls, sideways, (node.flags & CropsChildren) != 0);
            if (node.flags & LayersChildren) layers.pop_back();
        }
        clip = outer_clip;
    }

    // True once the runs share a stack but sit in different children of it, as with layers 0 and 1
    // of one stack. Runs with no stack in common are in no different layers.
    static bool different_layers(const TextRunSeen& a, const TextRunSeen& b) {
        for (const auto& [stack, layer] : a.layers)
            for (const auto& [other, other_layer] : b.layers)
                if (stack == other && layer != other_layer) return true;
        return false;
    }

    // Compares each pair once, so the cost grows with the square of the number of visible runs.
    void overlaps() {
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const auto& a = texts[i];
                const auto& b = texts[j];
                auto common = a.ink.intersection(b.ink);
                // A shared strip up to one pixel wide or high is let through.
                if (!common || common->width <= 1 || common->height <= 1 || different_layers(a, b)) continue;
                faults.push_back(
                    {LayoutFault::Kind::TextOverlap, a.ink, b.ink, text_of(a.label), text_of(b.label)});
            }
    }
};

const char* kind_name(LayoutFault::Kind k) {
    switch (k) {
        case LayoutFault::Kind::OutsideParent: return "outside its parent";
        case LayoutFault::Kind::TextCut: return "text larger than its box";
        case LayoutFault::Kind::TextOverlap: return "texts overlap";
        case LayoutFault::Kind::Unreachable: return "scroll area too low";
    }
    return "?";
}

std::string rect_text(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f x %.1f)", r.x, r.y, r.width, r.height);
    return buf;
}

}  // namespace

std::vector<LayoutFault> audit_layout(const Node& root, Rect frame) {
    Walker w;
    w.clip = frame;
    w.walk(root, {}, frame, false, false, false);
    w.overlaps();
    // A member of a local object is not moved by a plain return, so std::move saves copying the
    // list.
    return std::move(w.faults);
}

std::string describe(const std::vector<LayoutFault>& faults) {
    std::string out;
    for (const auto& f : faults) {
        out += kind_name(f.kind);
        out += ": " + rect_text(f.rect);
        if (!f.text.empty()) out += " \"" + f.text + "\"";
        out += " against " + rect_text(f.other);
        if (!f.other_text.empty()) out += " \"" + f.other_text + "\"";
        out += '\n';
    }
    return out;
}

// The result is relative to the node's own top. In a node 50 high, a child at y = 40 whose content
// reaches 30 gives 70.
float content_bottom(const Node& node) {
    float bottom = node.size.height;
    if (node.flags & TextRun) bottom = std::max(bottom, node.ink.bottom());
    // Content below a clipping or scrolling node's edge does not show there, so its descendants do
    // not count.
    if (node.flags & (ClipsChildren | ScrollsChildren)) return bottom;
    for (const auto& c : node.children) {
        if (c.size.width <= 0 || c.size.height <= 0) continue;
        bottom = std::max(bottom, c.position.y + content_bottom(c));
    }
    return bottom;
}

}  // namespace mesk::ui
