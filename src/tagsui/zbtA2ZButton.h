#pragma once
// A button of the A-Z bar: a flat button face whose caption can be right-aligned.

#include <QAbstractButton>

class TA2ZButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TA2ZButton(QWidget *parent = nullptr);
    void setAlignment(Qt::Alignment a);
    Qt::Alignment alignment() const { return m_align; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    Qt::Alignment m_align = Qt::AlignHCenter;
};
