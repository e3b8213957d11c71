#pragma once
// One undoable edit. Commands see only the list they work on (the document's
// layers); anything else they must put back travels through records they
// share with their document.

#include <string>

namespace mesk::history {

template <typename Layers>
class Command {
public:
    virtual ~Command() = default;
    // Reverts the edit. Cannot fail.
    virtual void undo(Layers& layers) = 0;
    // Re-applies the edit. Cannot fail.
    virtual void redo(Layers& layers) = 0;
    // The label shown in the History panel (a fresh copy).
    virtual std::string name() const = 0;
};

}  // namespace mesk::history
