#pragma once
// Counts the pixel visits of the stroke and fill primitives on the calling
// thread, so that a file's shapes can be weighed before they are drawn: a
// small file must not hold the program for hours with one absurd stroke. A
// dry meter only counts; while it is open nothing is drawn.

#include <cstdint>
#include <string>

namespace mesk::vector {

// What drawing one file's shapes may cost: about a second or two of stamping.
inline constexpr std::uint64_t kMaxDrawVisits = std::uint64_t{1} << 30;

class DrawMeter {
public:
    explicit DrawMeter(bool dry = false);
    ~DrawMeter();
    DrawMeter(const DrawMeter&) = delete;
    DrawMeter& operator=(const DrawMeter&) = delete;

    std::uint64_t visits() const { return visits_; }
    // The bytes of the pages the counted primitives may write in their
    // layer's buffer: the rows each one reaches, the pages of its span in
    // each (shapes drawn over one another count each time).
    std::uint64_t written_bytes() const { return written_; }
    // "its shapes would visit {} pixels, more than {}", or nothing within kMaxDrawVisits.
    std::string excess() const;

private:
    friend struct DrawMeterAccess;
    DrawMeter* outer_;
    std::uint64_t visits_ = 0;
    std::uint64_t written_ = 0;
    bool dry_;
};

namespace detail {
// Books `visits` with the thread's open meter; false when it is dry, so the
// primitive draws nothing.
bool count_draw(std::uint64_t visits);
// Books with the thread's open meter the pages a primitive may write: `rows`
// rows of `span_pixels` pixels each, in a layer `width` pixels wide.
void count_rows(std::uint64_t width, std::uint64_t span_pixels, std::uint64_t rows);
}  // namespace detail

}  // namespace mesk::vector
