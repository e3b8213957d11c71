/*
 * Searches an element tree depth first, parents before children, to collect its text or find a
 * button by label.
 */
#include <mesk/ui/inspect.hpp>

namespace mesk::ui {

void walk(const Element& root, const std::function<void(const Element&)>& visit) {
    visit(root);
    for (const auto& child : root.widget().child_elements()) walk(child, visit);
}

std::string text_content(const Element& element) {
    std::string out;
    walk(element, [&](const Element& e) {
        if (auto* t = e.as<Text>()) {
            if (!out.empty()) out.push_back(' ');
            out += t->content();
        }
    });
    return out;
}

const Button* find_button(const Element& root, std::string_view label) {
    const Button* found = nullptr;
    walk(root, [&](const Element& e) {
        if (found) return;
        // The label must equal the button's texts joined by spaces; the first match in walk order
        // wins.
        if (auto* b = e.as<Button>(); b && text_content(e) == label) found = b;
    });
    return found;
}

}  // namespace mesk::ui
