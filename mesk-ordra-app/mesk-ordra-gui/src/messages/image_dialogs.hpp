/*
 * Splits dialog editing into small messages that each carry one changed value or a few related
 * ones, followed by messages without payload that create or apply. The edited values therefore
 * have to live in state outside these structs until the closing message arrives. ImageDialogs
 * joins them into one variant, and its position in MessageGroups decides which part of the message
 * rows builds its table entries: index 30 of 41 groups falls in part 3, which starts at 3 * 41 / 4
 * = 30.
 */
#pragma once
// Messages of one handler group: image, canvas, new-image, operation, curves and selection-modify dialogs (handled in dialogs/update.cpp).

#include "messages/common.hpp"

namespace mesk::ordra_gui {

namespace msg {

struct DialogConfirm { MESK_MESSAGE(235, DialogConfirm); };
struct DialogAlternative { MESK_MESSAGE(236, DialogAlternative); };
struct SetNewImageName {
    MESK_MESSAGE(240, SetNewImageName);
    std::string text;
};
struct SetNewImageWidth {
    MESK_MESSAGE(241, SetNewImageWidth);
    std::uint32_t value = 0;
};
struct SetNewImageHeight {
    MESK_MESSAGE(242, SetNewImageHeight);
    std::uint32_t value = 0;
};
struct SetNewImageTransparent {
    MESK_MESSAGE(243, SetNewImageTransparent);
    bool value = false;
};
// Carries both sides in one message, so a preset does not pass through a state with one new and
// one old side.
struct SetNewImagePreset {
    MESK_MESSAGE(244, SetNewImagePreset);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct CreateNewImage { MESK_MESSAGE(245, CreateNewImage); };
// Names a point by index and gives only a new y, so this message cannot carry a change of x.
// CurvesDialogAddPoint has both coordinates.
struct CurvesDialogMovePoint {
    MESK_MESSAGE(253, CurvesDialogMovePoint);
    std::size_t point = 0;
    float y = 0;
};
struct CurvesDialogAddPoint {
    MESK_MESSAGE(254, CurvesDialogAddPoint);
    float x = 0;
    float y = 0;
};
struct CurvesDialogRefresh { MESK_MESSAGE(255, CurvesDialogRefresh); };
struct CurvesDialogPreview {
    MESK_MESSAGE(256, CurvesDialogPreview);
    bool value = false;
};
struct CurvesDialogReset { MESK_MESSAGE(257, CurvesDialogReset); };
struct CurvesDialogApply { MESK_MESSAGE(258, CurvesDialogApply); };
struct SetSelectionModifyAmount {
    MESK_MESSAGE(259, SetSelectionModifyAmount);
    float value = 0;
};
struct ApplySelectionModify { MESK_MESSAGE(260, ApplySelectionModify); };
struct SetImageSizeWidth {
    MESK_MESSAGE(261, SetImageSizeWidth);
    std::uint32_t value = 0;
};
struct SetImageSizeHeight {
    MESK_MESSAGE(262, SetImageSizeHeight);
    std::uint32_t value = 0;
};
struct SetImageSizeConstrain {
    MESK_MESSAGE(263, SetImageSizeConstrain);
    bool value = false;
};
struct SetImageSizeResolution {
    MESK_MESSAGE(264, SetImageSizeResolution);
    float value = 0;
};
// Has no payload: width, height, constrain flag and resolution reach the handler earlier, through
// their own messages.
struct ApplyImageSize { MESK_MESSAGE(265, ApplyImageSize); };
// Signed, unlike the image size messages. A width of 3000000000 fits their std::uint32_t but not
// this type, whose largest value is 2147483647.
struct SetCanvasSizeWidth {
    MESK_MESSAGE(266, SetCanvasSizeWidth);
    std::int32_t value = 0;
};
struct SetCanvasSizeHeight {
    MESK_MESSAGE(267, SetCanvasSizeHeight);
    std::int32_t value = 0;
};
// Row comes before column, the reverse of x and y order: {0, 2} means row 0, column 2.
struct SetCanvasSizeAnchor {
    MESK_MESSAGE(268, SetCanvasSizeAnchor);
    std::uint64_t row = 0;
    std::uint64_t column = 0;
};
struct ApplyCanvasSize { MESK_MESSAGE(269, ApplyCanvasSize); };
struct SetImageDialogField {
    MESK_MESSAGE(270, SetImageDialogField);
    // Has no initializer of its own, but the message table builds its default with Msg{}, which
    // still value-initializes it.
    ImageDialogField field;
};
struct ApplyImageDialog { MESK_MESSAGE(271, ApplyImageDialog); };

}  // namespace msg

namespace group {
using ImageDialogs = std::variant<msg::DialogConfirm, msg::DialogAlternative, msg::SetNewImageName, msg::SetNewImageWidth, msg::SetNewImageHeight, msg::SetNewImageTransparent, msg::SetNewImagePreset, msg::CreateNewImage, msg::CurvesDialogMovePoint, msg::CurvesDialogAddPoint, msg::CurvesDialogRefresh, msg::CurvesDialogPreview, msg::CurvesDialogReset, msg::CurvesDialogApply, msg::SetSelectionModifyAmount, msg::ApplySelectionModify, msg::SetImageSizeWidth, msg::SetImageSizeHeight, msg::SetImageSizeConstrain, msg::SetImageSizeResolution, msg::ApplyImageSize, msg::SetCanvasSizeWidth, msg::SetCanvasSizeHeight, msg::SetCanvasSizeAnchor, msg::ApplyCanvasSize, msg::SetImageDialogField, msg::ApplyImageDialog>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::ImageDialogs& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
