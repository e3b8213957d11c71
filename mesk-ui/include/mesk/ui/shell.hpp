#pragma once
// What a widget can do while handling an event: publish messages, ask for a
// redraw, invalidate the layout, reach the clipboard.

#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/message.hpp>

#include <vector>

namespace mesk::ui {

class Shell {
public:
    Shell(std::vector<Msg>& messages, Clipboard& clipboard) : messages_(&messages), clipboard_(&clipboard) {}

    void publish(Msg m) { messages_->push_back(std::move(m)); }
    void request_redraw() { redraw_ = true; }
    void invalidate_layout() { layout_invalid_ = true; }
    Clipboard& clipboard() { return *clipboard_; }

    bool redraw_requested() const { return redraw_; }
    bool is_layout_invalid() const { return layout_invalid_; }
    std::vector<Msg>& messages() { return *messages_; }
    // Folds a private shell (used by wrappers that run children on a side
    // queue) into this one.
    void merge(Shell& other) {
        if (other.messages_ != messages_)
            for (auto& m : *other.messages_) messages_->push_back(std::move(m));
        redraw_ = redraw_ || other.redraw_;
        layout_invalid_ = layout_invalid_ || other.layout_invalid_;
    }

private:
    std::vector<Msg>* messages_;
    Clipboard* clipboard_;
    bool redraw_ = false;
    bool layout_invalid_ = false;
};

}  // namespace mesk::ui
