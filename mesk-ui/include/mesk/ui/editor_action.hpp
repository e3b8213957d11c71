#pragma once
// One action of the multi-line text editor: a cursor move, a selection or an
// edit. Applications keep it in their messages and apply it to the content.

#include <cstddef>
#include <string>
#include <variant>

namespace mesk::ui {

enum class Motion : unsigned char {
    Left, Right, Up, Down, WordLeft, WordRight, Home, End, PageUp, PageDown, DocumentStart, DocumentEnd
};

struct EditorAction {
    struct Move { Motion motion; };
    struct Select { Motion motion; };
    struct SelectWord {};
    struct SelectLine {};
    struct SelectAll {};
    struct Insert { std::string text; };
    struct Paste { std::string text; };
    struct Enter {};
    struct Backspace {};
    struct Delete {};
    struct Click { std::size_t index; };  // byte index in the text
    struct Drag { std::size_t index; };
    std::variant<Move, Select, SelectWord, SelectLine, SelectAll, Insert, Paste, Enter, Backspace, Delete, Click, Drag> kind;

    bool is_edit() const {
        return std::holds_alternative<Insert>(kind) || std::holds_alternative<Paste>(kind) ||
               std::holds_alternative<Enter>(kind) || std::holds_alternative<Backspace>(kind) ||
               std::holds_alternative<Delete>(kind);
    }
};

}  // namespace mesk::ui
