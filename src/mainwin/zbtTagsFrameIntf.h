#pragma once
// The main window's view of a tags frame. The main window creates its five frames through tagsFrameFactory(),
// which by default wraps a TframeTags; tests may put a recording stand-in there instead.

#include "tagsui/frmeTags_modes.h"

#include <QWidget>

#include <functional>

class ITagsFrameHost;
class TDM;
class TframeTags;

class ITagsFrame
{
public:
    virtual ~ITagsFrame() = default;
    virtual QWidget *widget() = 0;
    virtual void Initialisieren(TagsFrameMode mode, TagsFrameHost host) = 0;
    virtual void setFonts(const QFont &listFont, int rowHeight) = 0;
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
    virtual void fillVTavailTags() { }
    virtual void initNewTag() { }
    // The real frame behind this view; null for stand-ins.
    virtual TframeTags *tagsFrame() { return nullptr; }
};

// Builds a frame as a child of parent, with the component name given, reading dm and asking host.
using TTagsFrameFactory
    = std::function<ITagsFrame *(TDM &dm, ITagsFrameHost *host, QWidget *parent, const QString &name)>;
TTagsFrameFactory &tagsFrameFactory();
