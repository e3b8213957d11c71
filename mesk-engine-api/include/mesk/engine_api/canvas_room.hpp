#pragma once
// Room in the memory account for a whole-document transform, asked before
// its first buffer is made.

#include <cstdint>
#include <expected>
#include <string>

namespace mesk::document {
class Document;
}

namespace mesk::engine_api {

// Nothing when the new buffers of a transform of `doc` to a w × h canvas
// (resampled for Image Size, else placed or turned) fit in the memory budget;
// else the text to show: "The layers of {w} × {h} pixels need {size}; ...".
// No undo step is dropped to make room: a mistyped size must not cost the
// history and then be refused all the same. Sizes the document refuses by
// itself (zero, past its largest canvas) pass here and get its own texts.
std::expected<void, std::string> room_for_canvas(const document::Document& doc, std::uint32_t w, std::uint32_t h,
                                                 bool resample);

}  // namespace mesk::engine_api
