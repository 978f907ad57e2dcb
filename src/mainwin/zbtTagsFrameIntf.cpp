/*
 * Bridges the main window's ITagsFrame interface to a real TframeTags. The factory creates the
 * frame, names it, gives it its host and returns an adapter that forwards each call. The factory
 * is a function-local static held in a std::function. It is returned by reference so it can be
 * replaced before frames are made.
 */
#include "mainwin/zbtTagsFrameIntf.h"

#include "tagsui/frmeTags.h"
#include "tagsui/zbtTagList.h"

namespace {
// The main window's view of a real frame; a child of the frame, so it goes with it.
class TTagsFrameAdapter final : public QObject, public ITagsFrame
{
public:
    // The adapter is parented to the frame, so Qt deletes it together with the frame.
    explicit TTagsFrameAdapter(TframeTags *frame)
        : QObject(frame)
        , m_f(frame)
    { }
    QWidget *widget() override { return m_f; }
    void Initialisieren(TagsFrameMode mode, TagsFrameHost host) override { m_f->Initialisieren(mode, host); }
    void setFonts(const QFont &listFont, int rowHeight) override { m_f->setFonts(listFont, rowHeight); }
    void vorZeigen() override { m_f->vorZeigen(); }
    void UpdateAll() override { m_f->UpdateAll(); }
    void checkSetA2ZbuttonsEnabled() override { m_f->checkSetA2ZbuttonsEnabled(); }
    void setFocusedVTandSelTagID() override { m_f->setFocusedVTandSelTagID(); }
    void focusLastFocusedVTandSelTagID() override { m_f->focusLastFocusedVTandSelTagID(); }
    QWidget *focusTarget() override
    {
        // Returns the available-tags list when it is enabled, otherwise the selected-tags list.
        return m_f->VTavailTags->isEnabled() ? static_cast<QWidget *>(m_f->VTavailTags) : m_f->VTselectedTags;
    }
    // The sort tab is shared by all assigning frames.
    int sortTab() const override { return TframeTags::lastSortTab(); }
    void setSortTab(int tab) override { TframeTags::setLastSortTab(tab); }
    void setAssignPossible(bool on) override { m_f->setAssignPossible(on); }
    // The frame reads the bar's state from its host.
    void setA2ZbarVisible(bool) override { m_f->setA2ZbarVisible(); }
    void setColumnsSichtbar() override { m_f->setColumnsSichtbar(); }
    void fillVTavailTags() override { m_f->fillVTavailTags(); }
    void initNewTag() override { m_f->initNewTag(); }
    TframeTags *tagsFrame() override { return m_f; }

private:
    TframeTags *m_f;
};
} // namespace

TTagsFrameFactory &tagsFrameFactory()
{
    // Built once on the first call; assigning to the returned reference changes how every later
    // frame is built.
    static TTagsFrameFactory f
        = [](TDM &dm, ITagsFrameHost *host, QWidget *parent, const QString &name) -> ITagsFrame * {
        auto *frame = new TframeTags(dm, parent);
        frame->setObjectName(name);
        frame->setHost(host);
        return new TTagsFrameAdapter(frame);
    };
    return f;
}
