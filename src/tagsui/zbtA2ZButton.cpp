/*
 * A flat, non-focusable button that draws a tool-button panel only while hovered or pressed, and
 * paints its caption with a settable horizontal alignment, centred vertically.
 */
#include "tagsui/zbtA2ZButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TA2ZButton::TA2ZButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // NoFocus keeps keyboard focus where it was when the button is clicked.
    setFocusPolicy(Qt::NoFocus);
    // Without WA_Hover, State_MouseOver is never set and the hover panel in paintEvent would not
    // appear.
    setAttribute(Qt::WA_Hover);
}

void TA2ZButton::setAlignment(Qt::Alignment a)
{
    m_align = a;
    update();
}

QSize TA2ZButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // Example: a caption 40 px wide gives a width of 48, which leaves room for the 3 px inset on
    // each side in paintEvent.
    return {fm.horizontalAdvance(text()) + 8, fm.height() + 6};
}

void TA2ZButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (opt.state & QStyle::State_MouseOver || isDown())
        p.drawPrimitive(QStyle::PE_PanelButtonTool, opt);
    // A 3 px inset on each side keeps right- or left-aligned text off the edge.
    const QRect r = rect().adjusted(3, 0, -3, 0);
    p.drawItemText(r, int(m_align | Qt::AlignVCenter), palette(), isEnabled(), text(), QPalette::ButtonText);
}
