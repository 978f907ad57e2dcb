#pragma once
// TfrmAccess: the AccessTriangle, a small always-on-top window glued to a screen edge of which only a striped
// triangle shows. A click shows the main window, a right click opens its menu (also the notification icon's
// menu), Shift and drag move it along its edge; dropped links are taken over; a short hint confirms a silent
// take-over.

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>

class QActionGroup;
class QLabel;
class QMimeData;
class QTimer;

namespace Ui {
class TfrmAccess;
}

enum class TAccEdge : int { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// The geometry of the triangle, pure so that it is tested without a screen. size 1..5 (S..XXL).
int accDepth(int size);
QSize accWindowSize(TAccEdge edge);
// The window on its edge of desk (the available area of its screen) at the remembered position along the
// edge, clamped so that the whole window lies on the edge.
QRect accWindowRect(TAccEdge edge, int size, int position, const QRect &desk);
// The middle of the visible part of the triangle: where the menu opens when called by hot key or command.
QPoint accPopupPoint(TAccEdge edge, int size, const QRect &window, const QRect &desk);
// The corner of the success hint beside the visible part, and on which side of it the hint lies.
QPoint accHintAnchor(TAccEdge edge, int size, const QRect &window, const QRect &desk);
QRect accHintRect(TAccEdge edge, int size, const QRect &window, const QRect &desk, const QSize &hint);
// The triangle in window coordinates (its hidden part beyond the edge included).
QPolygon accTriangle(TAccEdge edge);

class TfrmAccess : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAccess(QWidget *parent = nullptr);
    static constexpr int kNoPosition = -2147483647 - 1;
    ~TfrmAccess() override;

    QMenu *PpMn_AccTr = nullptr;
    QMenu *MnGr_Position = nullptr;
    QMenu *MnGr_Size = nullptr;
    QLabel *JvImg_MainImage = nullptr;

    TAccEdge edge() const { return m_edge; }
    int sizeIndex() const { return m_size; }
    int rememberedPosition(TAccEdge edge) const { return m_positions[int(edge)]; }
    bool wasShown() const { return m_shown; }
    QPoint popupPoint() const { return m_popupPoint; }
    QLabel *hintLabel() const { return m_hint; }

    // The "AccessBar" section.
    void FormStorageRestorePlacement();
    void FormStorageSavePlacement();
    // Edge and size applied: shape, size and place.
    void modifyAusrichtungGroesse();
    // Keeps the window on its edge and computes the pop-up point.
    void LMDForm1Move();
    void getPosition();
    void setEdge(TAccEdge edge);
    void setSize(int size);
    // The menu at the pop-up point (hot key, command); contextMenu: right click on the triangle itself.
    void popupMenu(const QPoint &at, bool contextMenu);
    void popupAtPopupPoint();
    // The confirmation after a silent take-over: shown beside the triangle for 1111 ms, never in the way.
    void showTakeOverSuccessHint(const QString &text);
    // The desktop area of the screen the window is on (tests give their own).
    QRect desk() const;
    void setVisible(bool visible) override;

Q_SIGNALS:
    // JvImg_MainImageClick.
    void mainImageClicked();
    // The menu is about to open: the take-over and "Open in" entries are to be built; contextMenu tells
    // whether the edge and size entries show.
    void menuAboutToShow(QMenu *menu);
    void preferencesRequested();
    void helpRequested();
    void exitRequested();
    // DropComboTarget1Drop: links, files or text dropped on the triangle.
    void dropped(const QMimeData *mime);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenu();
    void setColors();
    void updatePicture();
    void OnFirstShow();

    std::unique_ptr<Ui::TfrmAccess> m_ui;
    TAccEdge m_edge = TAccEdge::Top;
    int m_size = 3;
    int m_positions[4]; // kNoPosition until remembered
    bool m_shown = false;
    bool m_contextMenu = false;
    bool m_hover = false;
    bool m_gluing = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPoint m_popupPoint;
    QPixmap m_stripes[2]; // 4-pixel and 6-pixel stripes
    QList<QAction *> m_edgeItems;
    QList<QAction *> m_sizeItems;
    QAction *m_positionSeparator = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_hintTimer = nullptr;
};
