#pragma once
// TframeTags: the one panel behind every pair of tag lists. The selected list (the tags of the frame's tag z-set)
// stands above the available list (the tags that can still be added); beside them an A-to-Z bar opens menus of
// tags by first letter; assigning and selecting frames add sort tabs and a new-tag entry. The frame reads and
// changes the store directly and asks its host (main window or dialog) for the rest through ITagsFrameHost.

#include "store/crkDB.h"
#include "tagsui/frmeTags_modes.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QTabBar;
class QToolButton;
class TA2ZButton;
class TTagListView;
struct TagNodeData;
struct TMenuOptions;

enum TagSortMode : quint8 {
    tsmTop = 0,
    tsmRecent = 1,
    tsmAssoc = 2,
    tsmNew = 3,
};

// The frame's ordering; the first field is the sort mode.
struct TsortFilterMode
{
    TagSortMode sortMode = tsmTop;
};

class TframeTags;

// What a frame needs from the window that holds it. Every call has a harmless default, so a dialog overrides only
// what concerns it; the main window overrides all but manageRecBinStatus.
class ITagsFrameHost
{
public:
    virtual ~ITagsFrameHost() = default;

    // Main window: its update cycle, UpdateAll(scroll, 0, false, -1), after a frame changed the filter. It must
    // run the store's filter and counters and then UpdateAll of the frames of the shown tab.
    virtual void updateAll(TScrollMode scroll);
    // Main window, assigning frame: apply the change to the selected bookmarks, then update
    // (applyDirectTagChange in zbtDirectTags.h does the store part).
    virtual void assignedKWsDirectChange(TId addTag, TId removeTag, bool replace, const TtagZset &set);
    // Filter frames: the recycle-bin view is active.
    virtual bool recBinView() const { return false; }
    // Assigning frames: the bookmark being tagged lies in the recycle bin.
    virtual bool editedBMinRecBin() const { return false; }
    // Bookmark properties dialog: told after every update.
    virtual void manageRecBinStatus(bool /*locked*/) { }
    // Main window: the checked state of Actn_ToggleA2Zmenus (before the first showing: the option
    // A2ZButtonBarsVisible, which is also the default).
    virtual bool a2zBarsVisible() const;
    // Main window: the checked state of Actn_ToggleDirectButtons.
    virtual bool directButtonsVisible() const { return false; }
    // Main window: enables Actn_ButtonKWRoot (Home).
    virtual void setHomeEnabled(bool /*enabled*/) { }
    // Main window: the filter tab set moves by step (-1 previous, +1 next), wrapping around when asked.
    virtual void selectFilterTab(int /*step*/, bool /*wrap*/) { }
    // Main window: its frame of a filter mode, for moving the focus between the AND, OR and NOT frames.
    virtual TframeTags *filterFrame(TagsFrameMode /*mode*/) const { return nullptr; }
    // Main window: the delete-tag action on a tag of the Tags tab's available list.
    virtual void deleteTag(TId /*tag*/) { }
    // Main window: a tag is dragged from an available list; the bookmark list takes tag drops meanwhile.
    virtual void tagDragStarted() { }
    virtual void tagDragEnded() { }
    // The font the A-Z bar width is measured in (the main window's font).
    virtual QFont hostFont() const;
    // The popup menus of the lists and the tag-sets menu.
    virtual void tagsPopupMenu(TframeTags * /*frame*/, bool /*availList*/, const QPoint & /*globalPos*/) { }
    virtual void tagSetsMenu(TframeTags * /*frame*/, QWidget * /*button*/) { }
};

// Set when a popup menu opens on a row; the main window resets it after deleting a tag and after the tag
// properties dialog closes.
struct TTagsContext
{
    TId contextTagID = kNoId;
    qint32 contextRow = -1;
    bool contextRowEnabled = false;
};

class TframeTags : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxA2ZButtons = 26;

    explicit TframeTags(TDM &dm, QWidget *parent = nullptr);
    ~TframeTags() override;

    void setHost(ITagsFrameHost *host);
    ITagsFrameHost *host() const { return m_host; }

    // ---- operations of the hosting windows --------------------------------------------------------
    // Fixes mode and host and lays the frame out; once, when the hosting window is first shown.
    void Initialisieren(TagsFrameMode mode, TagsFrameHost host);
    // Each time the hosting tab or dialog is shown.
    void vorZeigen();
    void UpdateAll();
    void UpdateAvailTags();
    void fillVTavailTags();
    void fillVTselectedTags();
    void markFullyAssocTags();
    // Lists in the list font with rows of rowHeight (the application's list font and row height).
    void setFonts(const QFont &listFont, int rowHeight);
    void setColumnsSichtbar();
    void setA2ZbarVisible();
    void setA2ZbuttonsCaptions();
    void checkSetA2ZbuttonsEnabled();
    void organizeA2Zbuttons();
    void changeSortierTab(int tab);
    void setTabsMode();
    void initNewTag();
    void setFocusedVTandSelTagID();
    void focusLastFocusedVTandSelTagID();
    // Moves the focus into this frame, the available list first when asked.
    void jumpIn(bool availFirst);

    // ---- state ---------------------------------------------------------------------------------------
    TagsFrameMode frameMode() const { return m_mode; }
    TagsFrameHost frameHost() const { return m_hostKind; }
    quint8 aonPart() const { return m_aonPart; }
    const TtagZset &frameZset() const { return *m_zset; }
    TagSortMode sortMode() const { return m_sortFilterMode.sortMode; }
    int visibleA2ZButtons() const { return m_visibleA2ZButtons; }
    int a2zGroupCount() const { return m_a2zGroups; }
    int a2zButtonHeight() const { return m_a2zButtonHeight; }
    TId recycleBinTagID() const { return m_recycleBinTagID; }
    bool lockedByRecycleBin() const { return m_lockedByRecycleBin; }
    bool assignPossible() const { return m_assignPossible; }
    void setAssignPossible(bool possible) { m_assignPossible = possible; }
    // Set by the select-tags dialog before Initialisieren: the select frame lists the recycle-bin tag too.
    bool showSpecialTags = false;
    bool isFilterMode() const { return m_mode <= tfmFilterNOT; }

    // The characters of A-Z button n (0-based; all but ";") and its caption (the part before ";").
    QString a2zGroupCharacters(int n) const;
    QString a2zGroupCaption(int n) const;
    // The menu of an A-Z button (0-based; -1 the "..." button), built fresh; the caller owns it.
    QMenu *buildA2Zmenu(int button);
    TMenuOptions menuOptions() const;
    // The tag-menu kind of this frame's A-Z menus (0 assign in the main window, 1 properties dialog,
    // 2 select-tags dialog, 3 filter).
    int menuKind() const;

    // ---- process-wide --------------------------------------------------------------------------------
    static TTagsContext context;
    // Index of the sort tab last used by any assigning or selecting frame (DirectTags_ActiveTab).
    static int lastSortTab();
    static void setLastSortTab(int tab);
    // Lowered at the end of the main window's full update: a tag click's filter change has been applied.
    static void endTagClickUpdate();
    // The tag carried by a drag from an available list, -1 when the data holds none.
    static TId draggedTagID(const QMimeData *mime);

    // ---- components -----------------------------------------------------------------------------------
    TTagListView *VTselectedTags = nullptr;
    TTagListView *VTavailTags = nullptr;
    QWidget *Pnl_Header = nullptr;
    QLabel *Lbl_Header = nullptr; // the caption of this frame's mode (Lbl_HeaderAND, Lbl_HeaderOR, Lbl_HeaderNOT)
    QToolButton *SpdBttn_Clr = nullptr;
    QTabBar *TabSet_Sort = nullptr;
    QWidget *Pnl_NewTag = nullptr;
    QLabel *Lbl_NewTag = nullptr;
    QLineEdit *Edit_NewTag = nullptr;
    QCheckBox *ChkBx_TopTag = nullptr;
    QPushButton *Bttn_NewTag = nullptr;
    QLabel *Lbl_SimilarTags = nullptr;
    QWidget *Pnl_A2Z = nullptr;
    QWidget *Pnl_A2Zbuttons = nullptr;
    TA2ZButton *SpdBttn_Sets = nullptr;
    TA2ZButton *SpdBttn_A2Zrest = nullptr;
    std::array<TA2ZButton *, kMaxA2ZButtons> SpdBttn_A2Z {};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // lists
    void buildAvailRows(std::vector<TagNodeData> &rows);
    void sortAvailRows(std::vector<TagNodeData> &rows);
    void sortSelectedRows(std::vector<TagNodeData> &rows);
    void applyMarks(std::vector<TagNodeData> &rows);
    const std::vector<qint32> &a2zRanks();
    bool takesSelectedRow(const TfilterZeile &row) const;
    void setVTsHeights();
    void enableAssignElements();
    void updateLooks();
    void updateHints();
    void focusFirstRow(TTagListView *list);
    bool focusListIfRows(TTagListView *list);
    // input
    void listClicked(TTagListView *list, int row, int column);
    void listDoubleClicked(TTagListView *list, int row, int column);
    void afterAssignChange(TId addTag, TId removeTag, bool onlyTag, bool fromAvail);
    bool listKey(TTagListView *list, QKeyEvent *e);
    void moveToNeighbour(bool right, bool availList);
    void stepSortTab(int step);
    void applySortMode(TagSortMode mode);
    void newTagChanged();
    void updateNewTagButton();
    bool newTagRefused(const QString &name, TId existing) const;
    void commitNewTag();
    bool newTagKey(QObject *watched, QKeyEvent *e);
    void clearGroup();
    void a2zButtonClicked(int button);
    void addFromMenu(TId tag);
    void registerMenuKind();
    void layoutForMode();
    // A tag click changes the filter: the next update keeps the recorded offset of the available lists.
    static void markTagClick();

    TDM &m_dm;
    ITagsFrameHost *m_host = nullptr;
    TagsFrameMode m_mode = tfmFilterMain;
    TagsFrameHost m_hostKind = tfhMainWindow;
    quint8 m_aonPart = 0;
    TtagZset *m_zset = nullptr;
    TsortFilterMode m_sortFilterMode;
    int m_visibleA2ZButtons = 0;
    int m_a2zGroups = 26;
    std::array<QString, kMaxA2ZButtons> m_a2zGroupText;
    TId m_recycleBinTagID = kNoId;
    bool m_lockedByRecycleBin = false;
    bool m_assignPossible = true;
    bool m_initialised = false;
    QWidget *m_lists = nullptr;
    std::vector<QLabel *> m_headerLabels;
    QPointer<TTagListView> m_lastFocusedList;
    TId m_lastFocusedTagID = kNoId;
    QFont m_listFont;
    int m_rowHeight = 16;
    int m_a2zButtonHeight = 20;
    std::vector<qint32> m_rankScratch;
};
