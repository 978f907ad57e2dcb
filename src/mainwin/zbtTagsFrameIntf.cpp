#include "mainwin/zbtTagsFrameIntf.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {
// Stands in for a tags frame: an empty panel with the frame's name.
class TTagsFramePanel final : public QFrame, public ITagsFrame
{
public:
    TTagsFramePanel(QWidget *parent, const QString &name)
        : QFrame(parent)
    {
        setObjectName(name);
        setFrameShape(QFrame::StyledPanel);
        setMinimumWidth(40);
    }
    QWidget *widget() override { return this; }
    void Initialisieren(TagsFrameMode, TagsFrameHost) override { }
    void setFonts() override { }
    void vorZeigen() override { }
    void UpdateAll() override { }
    void checkSetA2ZbuttonsEnabled() override { }
    void setFocusedVTandSelTagID() override { }
    void focusLastFocusedVTandSelTagID() override { }
    QWidget *focusTarget() override { return nullptr; }
    int sortTab() const override { return m_sortTab; }
    void setSortTab(int tab) override { m_sortTab = tab; }
    void setAssignPossible(bool) override { }
    void setA2ZbarVisible(bool) override { }
    void setColumnsSichtbar() override { }

private:
    int m_sortTab = 0;
};
} // namespace

TTagsFrameFactory &tagsFrameFactory()
{
    static TTagsFrameFactory f
        = [](QWidget *parent, const QString &name) -> ITagsFrame * { return new TTagsFramePanel(parent, name); };
    return f;
}
