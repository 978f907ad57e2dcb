#pragma once
// TfrmeBMliste: the bookmark list frame. A tree view (VTBMs) over TBMlistModel, which holds only the row
// mapping: section rows and bookmark rows. Texts are fetched from the store by id when painted.

#include "base/zbtListDates.h"
#include "mainwin/crkMainIntf.h"
#include "store/crkDB.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class TfrmeBMliste;

struct TBMnodeData
{
    qint32 BMid = kNoId; // -1 on a section row
    bool isKeyset = false; // a section title row
    qint32 KSid = kNoId;
    std::array<bool, 10> shortened {}; // per column: the text did not fit when it was last painted
};

enum TListKind : int { lkMain = 0, lkSameDomain = 1, lkSearchInAll = 2 };

// The list's columns in their fixed order (the model's column numbers).
enum TBMcolumn : int {
    colTitle = 0,
    colURL = 1,
    colComment = 2,
    colVisited = 3,
    colVisits = 4,
    colImported = 5,
    colCreated = 6,
};

class TBMlistModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = colCreated + 1;
    TBMlistModel(TDM &dm, TfrmeBMliste &frame);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    const TBMnodeData &node(int row) const { return m_rows[size_t(row)]; }
    TBMnodeData &nodeW(int row) { return m_rows[size_t(row)]; }
    bool isKeysetRow(int row) const { return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].isKeyset; }
    // Row of a bookmark, -1 when it is not in the list.
    int rowOfBM(TId bm) const;

    // A fill: clear, the bookmark rows, the section rows; the rows are sorted when the fill is committed.
    void beginFill();
    bool filling() const { return m_filling; }
    void addBookmarkRows(int count);
    void addSectionRow(TId keyset);
    void commitFill();

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortColumnAndOrder(int column, Qt::SortOrder order);
    // Sections keep their order in both directions (main list with section titles, dialog lists).
    void setGrouped(bool on) { m_grouped = on; }
    void setFilterMarker(int column, bool on);
    // Section title as the list shows it: first part, second part with the count suffix.
    void sectionTitle(TId ks, QString &first, QString &second) const;

private:
    struct TextRank
    {
        std::vector<QString> src; // the record's string, shared: a changed text no longer shares its data
        std::vector<qint32> rank;
        bool built = false;
    };
    void sortRows();
    const std::vector<qint32> &textRanks(int column);
    static const QString &columnText(const TBMarrayData &r, int column);

    TDM &m_dm;
    TfrmeBMliste &m_frame;
    std::vector<TBMnodeData> m_rows;
    std::vector<qint32> m_rowOfBM;
    std::array<QString, kColumns> m_headers;
    std::array<QString, kColumns> m_headerHints;
    std::array<bool, kColumns> m_marker {};
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_grouped = true;
    bool m_filling = false;
    std::array<TextRank, 3> m_textRank;
};

class TBMitemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TBMitemDelegate(TfrmeBMliste &frame);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TfrmeBMliste &m_frame;
};

// The list control. Section rows are painted across the row by drawRow; they take neither focus nor selection.
class TBMtreeView final : public QTreeView
{
    Q_OBJECT
public:
    TBMtreeView(TfrmeBMliste &frame, QWidget *parent);
    int hoverRow() const { return m_hoverRow; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    void setRowHeightPx(int h);
    int rowHeightPx() const { return m_rowHeightPx; }
    void clearHover();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void setHoverRow(int row);
    bool acceptDrop(QDropEvent *event, int &row) const;

    TfrmeBMliste &m_frame;
    int m_hoverRow = -1;
    QPoint m_mouseDownPos;
    Qt::MouseButton m_mouseButton = Qt::NoButton;
    bool m_mouseButtonDown = false;
    int m_sectionPressRow = -1;
    int m_rowHeightPx = 18;
};

class TfrmeBMliste final : public QWidget, public IEditHost
{
    Q_OBJECT
public:
    TfrmeBMliste(TDM &dm, QWidget *parent, IBMlistOwner *owner = nullptr);
    ~TfrmeBMliste() override;

    TBMtreeView *VTBMs = nullptr;
    TBMlistModel *model() const { return m_model; }
    TDM &dm() const { return m_dm; }
    IBMlistOwner *owner() const { return m_owner; }

    // ---- frame operations ---------------------------------------------------------------------------
    void Initialisieren();
    void setFonts(const QFont &listFont, int rowHeight);
    void vorZeigen();
    void setColumnsSichtbar();
    // The description column's own width (kept in the settings); shown wider when the list has room to spare.
    int descriptionWidth() const { return m_descrWidth; }
    void setDescriptionWidth(int w);
    void stretchDescription();
    bool inMainForm() const { return m_listKind == lkMain; }
    bool inBMprops() const { return m_listKind != lkMain; }
    bool isKeysetNode(int row) const { return m_model->isKeysetRow(row); }
    // Selected bookmark ids in list order and their distinct keysets; returns the number of bookmarks.
    int SelectedBMsToArray(TIdList &bms, TIdList &keysets) const;
    TIdList selectedBMs() const;
    int selectedCount() const;
    TId getFocusedBMid() const;
    int focusedRow() const;
    // Row of the current bookmark (selection or focus; the clicked section's first bookmark), -1 none.
    int getDataOfCurrentBM(bool useSelection, bool useClickedSection) const;
    TId getToFocusBMafterUpdate(TId &focusedBM) const;
    TId getNodeIDafterLastSelected() const;
    void setFocusTo(TId bm);
    void checkSetImmerEinerFokussiert();
    bool NodeIsNotReallyVisible(int row) const;
    int countNotVisibleSelectedNodes() const;
    bool checkBMnodeInRecBin(int row) const;
    TId checkSelBMsInOneKS() const;
    void selectAllOfCurrentSection(int sectionRow, bool clearFirst, bool toggle);
    void selectAllBookmarks();
    bool findNextBM(bool apply);
    bool findPrevBM(bool apply);
    bool findNeighbourBM(int step, bool apply);
    void selBMsRemoveKeyword(TId tag);
    // Selects exactly the rows of these bookmarks.
    void selectBMs(const TIdList &ids);
    // The selected bookmarks (or the given ones) to the clipboard: kinds 0 to 3 as text, 4 as a link.
    void CopyBMdata(int kind, const TIdList &bookmarks);
    void CopyBMdata(int kind) { CopyBMdata(kind, selectedBMs()); }
    // CopyBMdata(0), the list's Ctrl+C.
    void copyURLs();

    // ---- filling (driven by the owner's update cycle) -------------------------------------------------
    TListKind listKind() const { return m_listKind; }
    void setListKind(TListKind k) { m_listKind = k; }
    void beginBulkUpdate();
    void endBulkUpdate();
    void clearList();
    void addBookmarkRows(int count);
    void addSectionRow(TId keyset);
    void commitFill();
    void setSectionsShown(bool on);
    bool sectionsShown() const { return m_sectionsShown; }
    int verticalOffset() const;
    void setVerticalOffset(int offset);
    int horizontalOffset() const;
    void setHorizontalOffset(int offset);
    void scrollToTop();
    void centerFirstSelected();

    bool updating = false;
    bool autoFocused = false;
    bool autoFocusJustSet = false;
    int lastChangedNode = -1; // row of the last selection change
    int clickedSection = -1; // section row last clicked; reset by every key action
    // The key that started the current keyboard action (shared by all lists).
    static bool movingUp;
    static bool movingDown;
    static bool editRequested;

    // ---- texts and painting -------------------------------------------------------------------------
    QString cellText(const TBMnodeData &n, int column) const;
    QString hintText(const TBMnodeData &n, int column) const;
    bool showHints() const { return m_showHints; }
    // Section title buttons: count and x ranges (viewport coordinates; -1,-1 when absent).
    int secTitleIconCount() const;
    struct ButtonRanges
    {
        int takeOver[2] {-1, -1};
        int openAll[2] {-1, -1};
        int setAsFilter[2] {-1, -1};
        int width = 0; // of one button
        int count = 0;
    };
    ButtonRanges sectionButtonRanges() const;
    bool titleButtonsActive() const;
    int rowHeightPx() const { return m_rowHeight; }
    void setEditing(bool on);
    QIcon filterMarkerIcon() const;
    bool editing() const { return m_editing; }

    // ---- commands --------------------------------------------------------------------------------------
    void sectionTitleClicked(int row, int x, bool ctrl);
    void openSelectedBMs();
    // Opens every bookmark of the section; above kOpenWithoutAsking it asks first.
    void openURLsOfCurrentSection();
    static constexpr int kOpenWithoutAsking = 10;
    void setKSsAddKWsAsRoot();
    void headerClicked(int column);
    void dropRowsOnto(int row);
    void dropTagOnto(int row, TId tag);
    bool writeCell(int row, int column, const QString &text);

    QAction *Actn_copyURLonly = nullptr;
    QAction *Actn_ReplaceOnShortcut = nullptr;
    QAction *Actn_TakeOverUseTags = nullptr;
    QAction *Actn_SetKSsAddKWsAsRoot = nullptr;
    QAction *Actn_OpenURLsOfCurrentSection = nullptr;
    QAction *Actn_NewBM_UseKS = nullptr;

    // ---- IEditHost ----------------------------------------------------------------------------------
    void merkeSelBMs() override;
    TId focusedBMid() const override { return getFocusedBMid(); }
    qint32 listScrollOffset() const override { return verticalOffset(); }
    void restoreListPosition(TId focusBMid, qint32 scrollOffset) override;

    // Called by the view.
    void notifySelectionChanged(int changedRow);
    void notifyCurrentChanged(int row);
    void notifyHoverChanged(int row);
    void notifyScrolled();
    void notifyResized();
    bool selfSelecting() const { return m_selfSelecting; }

private:
    void readOptions();
    void buildActions();
    void selectRow(int row, bool clearFirst);
    QModelIndex firstBookmarkIndex() const;

    TDM &m_dm;
    IBMlistOwner *m_owner = nullptr;
    TBMlistModel *m_model = nullptr;
    TBMitemDelegate *m_delegate = nullptr;
    TListKind m_listKind = lkMain;
    bool m_sectionsShown = true;
    bool m_selfSelecting = false;
    bool m_initialised = false; // the owner is told about changes only after Initialisieren
    bool m_editing = false;
    int m_bulk = 0;
    int m_rowHeight = 18;
    bool m_showHints = true;
    bool m_showButtons = true;
    bool m_showOpenAll = true;
    bool m_showSetAsFilter = false;
    bool m_editWithMouse = false;
    int m_descrWidth = 200;
    bool m_stretching = false;
    TListDateOptions m_dateOptions;
    TListDateFormats m_dateFormats;
};
