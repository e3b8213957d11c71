#pragma once
// The widget state tree. It outlives the element trees that views rebuild:
// after every rebuild it is matched to the new elements by position and tag,
// so a text input keeps its cursor and a scrollable its offset.

#include <any>
#include <span>
#include <vector>

namespace mesk::ui {

class Element;

// Identifies the kind of state a widget keeps; a stateless widget has none.
class Tag {
public:
    Tag() = default;
    template <class T>
    static Tag of() { return Tag(&anchor<T>); }
    static Tag stateless() { return Tag(); }
    friend bool operator==(Tag, Tag) = default;

private:
    template <class T>
    static inline const char anchor = 0;
    explicit Tag(const void* p) : id_(p) {}
    const void* id_ = nullptr;
};

struct Tree {
    Tag tag;
    std::any state;
    std::vector<Tree> children;

    Tree() = default;
    explicit Tree(const Element& element);

    // Brings this tree in step with `element`: same tag, the widget diffs its
    // children in place; another tag, the tree is made afresh.
    void diff(const Element& element);
    // Matches children by position: existing ones are diffed, missing ones
    // made, surplus ones dropped.
    void diff_children(std::span<const Element> elements);

    template <class T>
    T& state_as() { return std::any_cast<T&>(state); }
    template <class T>
    const T& state_as() const { return std::any_cast<const T&>(state); }
};

}  // namespace mesk::ui
