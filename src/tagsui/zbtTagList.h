#pragma once
// The two tag lists of a tags frame: a flat model of fixed-size rows over the store (texts, fonts and colours are
// produced on demand from the tag records), the list view with its own click, key and drag handling, and the
// painting of the direct-button column.

#include "store/crkDB.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <vector>

// One row of a tag list.
struct TagNodeData
{
    TId tagID = kNoId;
    qint32 row = -1; // selected list: index of the row of the frame's z-set the tag comes from
    quint8 assoc = 0; // available list: associated with every tag of the frame's z-set
    quint8 group = 0; // selected list: group of that z-set row (0 AND, 1 OR, 2 NOT)
    quint8 enabled = 0;
    quint8 partly = 0; // assigned to only some of the selected bookmarks (kept here: availMode is shared)
};
static_assert(sizeof(TagNodeData) == 12);

// How a list shows its rows; fixed by the frame's mode.
struct TTagListLook
{
    enum Counts : quint8 { NoCounts = 0, FilteredCounts = 1, AssocCounts = 2 };
    Counts counts = NoCounts;
    bool commaBeforeOr = false; // a tag of an OR row reads ",name"
    bool groupStyles = false; // NOT rows struck out, OR rows italic
    bool partlyItalic = false;
    bool assocBackground = false;
    QColor assocColor;
};

class TTagListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kTagIdRole = Qt::UserRole + 1;
    static QColor specialColor() { return QColor(0, 128, 0); }

    explicit TTagListModel(const TDM &dm, QObject *parent = nullptr);

    void setLook(const TTagListLook &look) { m_look = look; }
    const TTagListLook &look() const { return m_look; }
    void setListFont(const QFont &f) { m_font = f; }
    // Replaces all rows in one reset.
    void setRows(std::vector<TagNodeData> &&rows);
    const std::vector<TagNodeData> &rows() const { return m_rows; }
    std::vector<TagNodeData> &rowsForUpdate() { return m_rows; }
    // After rowsForUpdate changed marks or order.
    void rowsChanged();
    const TagNodeData *node(int row) const;
    // Column 1: the tag name, with the count where the look asks for one.
    QString tagText(const TagNodeData &n) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TDM &m_dm;
    TTagListLook m_look;
    QFont m_font;
    std::vector<TagNodeData> m_rows;
};

// Column 0 is painted as a button face with the direct-button picture; every row has the list row height.
class TTagListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int rowHeight = 16;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// MIME type of a tag dragged from an available list: the tag id as decimal text.
inline constexpr char kTagMimeType[] = "application/x-zorbith-tag";

class TTagListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TTagListView(const TDM &dm, QWidget *parent = nullptr);

    TTagListModel *tagModel() const { return m_model; }
    TTagListDelegate *tagDelegate() const { return m_delegate; }
    int rowCountShown() const { return m_model->rowCount(); }
    // The tag of the focused row, -1 when none.
    TId focusedTagID() const;
    int focusedRow() const;
    // Focus (current index) and selection on one row.
    void focusRow(int row);
    // The drag payload of the focused row, null when there is none.
    QMimeData *tagMimeData() const;

    // Single click (on release, not the release ending a double click) and double click on a row.
    std::function<void(int row, int column)> onRowClicked;
    std::function<void(int row, int column)> onRowDoubleClicked;
    // Keys come here first; true when handled.
    std::function<bool(QKeyEvent *)> onKey;
    std::function<void(int row, const QPoint &globalPos)> onContextMenu;
    std::function<void()> onDragStarted;
    std::function<void()> onDragEnded;
    // Incremental search over the tag names (case-insensitive prefix); off: typing does nothing.
    bool incrementalSearch = false;

    void keyboardSearch(const QString &search) override;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    const TDM &m_dm;
    TTagListModel *m_model = nullptr;
    TTagListDelegate *m_delegate = nullptr;
    int m_pressedRow = -1;
    bool m_inDoubleClick = false;
    QString m_search;
    QElapsedTimer m_searchTimer;
};
