#pragma once
// Runs a helper program and captures what it prints, for the clipboard's
// command fallback. The program is looked up in PATH and started directly
// with a fixed argument list (no shell); it gets no input and its error
// output is discarded.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui::io {

struct RunLimits {
    std::chrono::milliseconds timeout{5000};
    std::size_t max_output = 1 << 20;  // bytes
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // The program's standard output when it exits with status 0 within the
    // limits; none when it cannot be started, fails, runs too long (it is
    // killed) or prints more than allowed.
    virtual std::optional<std::vector<std::uint8_t>> run(const std::vector<std::string>& argv,
                                                         const RunLimits& limits) = 0;
};

class SystemProcessRunner final : public ProcessRunner {
public:
    std::optional<std::vector<std::uint8_t>> run(const std::vector<std::string>& argv,
                                                 const RunLimits& limits) override;
};

}  // namespace mesk::ordra_gui::io
