#pragma once
// Text clipboard as widgets see it; the host window backs it with the
// system clipboard, tests with memory.

#include <string>

namespace mesk::ui {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string read() = 0;
    virtual void write(std::string text) = 0;
};

class MemoryClipboard final : public Clipboard {
public:
    std::string read() override { return text_; }
    void write(std::string text) override { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace mesk::ui
