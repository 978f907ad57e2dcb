#pragma once
// Modes and hosts of a tags frame, shared by the frame and the windows that hold frames.

#include <QtGlobal>

enum TagsFrameMode : quint8 {
    tfmFilterMain = 0,
    tfmFilterAND = 1,
    tfmFilterOR = 2,
    tfmFilterNOT = 3,
    tfmAssign = 4,
    tfmSelect = 5,
};

enum TagsFrameHost : quint8 {
    tfhMainWindow = 0,
    tfhBMprops = 1,
    tfhSelectTags = 2,
};
