/*
 * Applies texts from the property table to a window or frame and its widgets. localizeForm works
 * out the FORM name and whether the widget is a frame, bolds labels and check boxes marked
 * "(FontBold)" in windows, then walks the applied rows from ToldDM::instance(). For each row the
 * component is found by name and its "<CRLF>" markers become line breaks. With an item selector in
 * KompZusatz the text goes to one indexed item through applyItem, otherwise to a property through
 * applyProperty. Components, properties or indexes that do not fit are skipped without a message;
 * only a selector without a number is warned about.
 */
#include "app/crkTools_localize.h"

#include "app/crkDM.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
// Qt's line break is "\n"; the table's "<CRLF>" (any case) becomes one.
QString tableText(const QString &textE)
{
    QString t = textE;
    t.replace(u"<CRLF>"_s, u"\n"_s, Qt::CaseInsensitive);
    return t;
}

QObject *findComponent(QWidget *form, const QString &formName, const QString &name)
{
    // A row naming the form itself, by FORM name in any case or by its exact objectName, targets
    // the form; any other name is searched recursively among its children.
    if (name.compare(formName, Qt::CaseInsensitive) == 0 || name == form->objectName())
        return form;
    return form->findChild<QObject *>(name);
}

// The decimal number between the first "[" and the following "]"; false when there is none.
bool selectorIndex(const QString &zusatz, int &index)
{
    // Example "Items[2]" gives 2; "Items[x]" or a missing "]" gives false.
    const qsizetype open = zusatz.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : zusatz.indexOf(u']', open);
    if (close < 0)
        return false;
    bool ok = false;
    index = zusatz.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok;
}

void applyItem(QObject *c, const QString &property, int index, const QString &text)
{
    // Property names are matched in lower case, so "Text", "TEXT" and "text" are the same.
    const QString prop = property.toLower();
    if (auto *view = qobject_cast<QAbstractItemView *>(c)) {
        QAbstractItemModel *m = view->model();
        // For item views the index is a header column; "text" sets its display text and "hint" its
        // tool tip, any other property is ignored.
        if (m && index >= 0 && index <= m->columnCount() - 1) {
            if (prop == u"text"_s)
                m->setHeaderData(index, Qt::Horizontal, text, Qt::DisplayRole);
            else if (prop == u"hint"_s)
                m->setHeaderData(index, Qt::Horizontal, text, Qt::ToolTipRole);
        }
    } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
        if (index >= 0 && index < combo->count())
            combo->setItemText(index, text);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(c)) {
        if (index >= 0 && index < tabs->count())
            tabs->setTabText(index, text);
    } else if (auto *bar = qobject_cast<QTabBar *>(c)) {
        if (index >= 0 && index < bar->count())
            bar->setTabText(index, text);
    }
}

// Sets a "published property" of the component; components without that property are skipped.
void applyProperty(QObject *c, QWidget *form, const QString &property, const QString &text)
{
    const QString prop = property.toLower();
    if (prop == u"hint"_s) {
        if (auto *a = qobject_cast<QAction *>(c))
            a->setToolTip(text);
        else if (auto *w = qobject_cast<QWidget *>(c))
            w->setToolTip(text);
        return;
    }
    // The order matters: actions and menus are tested before buttons, labels and group boxes, and
    // a plain widget only takes the caption as its window title when it is the form or a top-level
    // window.
    if (prop == u"caption"_s) {
        if (auto *a = qobject_cast<QAction *>(c))
            a->setText(text);
        else if (auto *menu = qobject_cast<QMenu *>(c))
            menu->setTitle(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(c))
            l->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            g->setTitle(text);
        else if (auto *w = qobject_cast<QWidget *>(c); w && (w == form || w->isWindow()))
            w->setWindowTitle(text);
        return;
    }
    if (prop == u"text"_s) {
        if (auto *e = qobject_cast<QLineEdit *>(c))
            e->setText(text);
        else if (auto *p = qobject_cast<QPlainTextEdit *>(c))
            p->setPlainText(text);
        else if (auto *t = qobject_cast<QTextEdit *>(c))
            t->setPlainText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(c); combo && combo->isEditable())
            combo->setEditText(text);
    }
}
} // namespace

void localizeForm(QWidget *form)
{
    if (!form)
        return;
    const QString explicitName = form->property("zbtFormName").toString();
    // A widget is a frame when it names its FORM explicitly or is not a window; frames skip the
    // bold marking below.
    const bool isFrame = !explicitName.isEmpty() || !form->isWindow();
    const QString formName = explicitName.isEmpty() ? form->objectName() : explicitName;

    if (!isFrame) {
        QFont bold = form->font();
        bold.setBold(true);
        const auto widgets = form->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // The "(FontBold)" tool tip is a marker: the widget becomes bold and the marker is
            // cleared so it is never shown as a hint.
            if ((qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w)) && w->toolTip() == u"(FontBold)"_s) {
                w->setFont(bold);
                w->setToolTip({});
            }
        }
    }

    const QList<TPrpTextRow> rows = ToldDM::instance().propertyRows(formName);
    for (const TPrpTextRow &row : rows) {
        // Rows that are not applied are skipped entirely.
        if (!row.applied())
            continue;
        QObject *c = findComponent(form, formName, row.komponente);
        if (!c)
            continue;
        const QString text = tableText(row.textE);
        const QString zusatz = row.kompZusatz.trimmed();
        // With a non-empty KompZusatz the row must select an item by number; without one it is
        // warned about and skipped rather than applied to the whole component.
        if (!zusatz.isEmpty()) {
            int index = -1;
            if (!selectorIndex(zusatz, index)) {
                qWarning("Property table: item selector without a number: %s.%s %s", qUtf8Printable(row.form),
                    qUtf8Printable(row.komponente), qUtf8Printable(zusatz));
                continue;
            }
            applyItem(c, row.property, index, text);
        } else {
            applyProperty(c, form, row.property, text);
        }
    }
}
