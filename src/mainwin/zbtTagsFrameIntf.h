#pragma once
// The main window's view of a tags frame. The main window creates its five frames through
// tagsFrameFactory(); until the tags frame exists the factory gives an empty panel.

#include "tagsui/frmeTags_modes.h"

#include <QWidget>

#include <functional>

class ITagsFrame
{
public:
    virtual ~ITagsFrame() = default;
    virtual QWidget *widget() = 0;
    virtual void Initialisieren(TagsFrameMode mode, TagsFrameHost host) = 0;
    virtual void setFonts() = 0;
    virtual void vorZeigen() = 0;
    virtual void UpdateAll() = 0;
    virtual void checkSetA2ZbuttonsEnabled() = 0;
    virtual void setFocusedVTandSelTagID() = 0;
    virtual void focusLastFocusedVTandSelTagID() = 0;
    // The list that takes the focus when the frame is entered; null when none.
    virtual QWidget *focusTarget() = 0;
    virtual int sortTab() const = 0;
    virtual void setSortTab(int tab) = 0;
    // The assign frame: tags may be assigned (at least one bookmark is selected).
    virtual void setAssignPossible(bool on) = 0;
    virtual void setA2ZbarVisible(bool on) = 0;
    // Column visibility (the direct-button column of the main frame).
    virtual void setColumnsSichtbar() = 0;
};

// Builds a frame as a child of parent, with the component name given. Replaced when the tags frame arrives.
using TTagsFrameFactory = std::function<ITagsFrame *(QWidget *parent, const QString &name)>;
TTagsFrameFactory &tagsFrameFactory();

// Drag data of a tag taken from a frame's available-tag list ("VTavailTags"): the tag id as decimal text.
inline constexpr char kTagIdMimeType[] = "application/x-zorbith-tag-id";
