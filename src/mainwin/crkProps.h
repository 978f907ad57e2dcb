#pragma once
// TfrmBMprops: the bookmark properties dialog. One instance, shown modally for every new or edited bookmark;
// it shows and edits the shared properties record and the store applies it after OK (ApplyChanges). The tags
// are edited in an embedded tags frame in assign mode.

#include "store/crkDB.h"
#include "tagsui/frmeTags.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmBMprops;
}
class QTabBar;
class TfrmeBMliste;

// What the dialog needs of the main window.
class IBMpropsHost
{
public:
    virtual ~IBMpropsHost() = default;
    // The main list has a bookmark row after (step +1) or before (-1) its first selected row.
    virtual bool hasNeighbourBM(int step) = 0;
    // Selects that row and fills the record from it (mode pmNone); false when there is none.
    virtual bool jumpToNeighbourBM(int step, TBMpropsData &record) = 0;
    // The URL search area is switched on (check box and filter flag together).
    virtual void setSearchInURL() = 0;
    // The main list, whose column layout the dialog's lists copy; may be null.
    virtual TfrmeBMliste *mainList() = 0;
    virtual void showHelp(int context) = 0;
    virtual QFont listFont() const = 0;
    virtual int listRowHeight() const = 0;
};

class TfrmBMprops final : public QDialog, public ITagsFrameHost
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 130;

    TfrmBMprops(TDM &dm, TBMpropsData &record, IBMpropsHost *host, QWidget *parent = nullptr);
    ~TfrmBMprops() override;

    // ---- components built in code (the rest come from the form) --------------------------------------
    TframeTags *frameAssignTags = nullptr;
    QTabBar *TabSet_addData = nullptr;
    TfrmeBMliste *frameBMsSameDomain = nullptr;
    TfrmeBMliste *frameBMsPropsDTF = nullptr;

    // What every showing does (the first one initialises the dialog): the caller runs it right before exec.
    void prepareShowing();

    // ---- operations ----------------------------------------------------------------------------------
    void DBinitializeForBM();
    // The dialog's texts into the record (address trimmed, comment line breaks as CR LF), then the store.
    void ApplyChanges();
    // Shows another bookmark of the dialog's lists (without applying); Next and Previous are disabled.
    void jumpToBM(TId bm);
    void manageRecBinStatus(bool readOnly) override;
    // The duplicate check of OK: false (and the dialog switched to "Search in all") when the URL belongs to
    // another stored bookmark.
    bool checkURLnochNichtDa();
    int UpdateVTsameDomain(bool wholeDomain);
    void UpdateVTallDTF();
    void changeAddDataTab(int tab);
    // OK with its questions and the duplicate check; the dialog closes only when all pass.
    void tryAccept();

    int pendingSortTab = -1;
    QString initialURL;
    bool urlExistsBlocked = false;
    bool keyPreview() const { return m_keyPreview; }
    bool shownOnce() const { return m_firstShowDone; }
    // The "frmBMProps" section: placement and the width of the right panel.
    void restoreSettings();
    void saveSettings();

    // ---- ITagsFrameHost ---------------------------------------------------------------------------------
    bool editedBMinRecBin() const override;
    QFont hostFont() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstShowInit();
    void enableNextPrev();
    void stepBM(int step);
    void setNotice(const QString &text, bool red);
    void setDescrLabelsEnabled();
    void fillList(TfrmeBMliste *frame, int count);
    void focusChanged(QWidget *now);

    std::unique_ptr<Ui::TfrmBMprops> ui;
    // Ended before the children go: their destruction moves the focus while this object is half destroyed.
    QMetaObject::Connection m_focusConnection;
    TDM &m_dm;
    TBMpropsData &m_rec;
    IBMpropsHost *m_host = nullptr;
    TId m_shownKS = kRootKS;
    bool m_firstShowDone = false;
    bool m_keyPreview = false;
    bool m_prepared = false;
};
