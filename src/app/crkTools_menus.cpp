/*
 * Builds tag menus for the A-to-Z and tag-list popups. g_kinds holds click and listing handlers
 * per menu kind, registered by setTagMenuKind; each tag action looks up its kind's onClick only
 * when triggered, so handlers registered later still apply. AddMenuItemsTags adds one action per
 * known tag to the popup and the parent menu, with negative ids shown disabled. AddMenuItemsA2Z
 * fetches tags per letter from the store, negates those already listed through markListed, and
 * places them after separators or in per-letter sub-menus.
 */
#include "app/crkTools_menus.h"

#include "app/crkTools.h"
#include "base/zbtOptions.h"

#include <QAction>
#include <QCollator>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// Handlers per menu kind, indexed by kind; empty until setTagMenuKind fills a slot.
std::array<TTagMenuKind, kTagMenuKinds> g_kinds;

// The small marker beside TopTags when they are not shown bold.
const QIcon &topTagMarker()
{
    // Drawn once on first use and shared by every action after that.
    static const QIcon icon = [] {
        QPixmap pm(12, 12);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd0, 0x8a, 0x00));
        p.drawEllipse(QRectF(2.5, 2.5, 7, 7));
        return QIcon(pm);
    }();
    return icon;
}

QAction *makeTagAction(const TDM &dm, TId tag, bool enabled, bool boldTop, int kind, QObject *owner)
{
    auto *a = new QAction(escapeMenuCaption(dm.KW(tag).title), owner);
    // The action's data carries the tag id, and the caption is escaped so an "&" in a title shows
    // literally.
    a->setData(tag);
    a->setEnabled(enabled);
    if (dm.KW(tag).topTag) {
        if (boldTop) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        } else {
            a->setIcon(topTagMarker());
        }
    }
    // A kind outside the table gets no click handler, so clicking does nothing.
    if (kind >= 0 && kind < kTagMenuKinds) {
        QObject::connect(a, &QAction::triggered, a, [kind, tag] {
            if (g_kinds[size_t(kind)].onClick)
                g_kinds[size_t(kind)].onClick(tag);
        });
    }
    return a;
}

void addTo(QMenu *popup, QMenu *parent, const std::function<QAction *(QObject *)> &make)
{
    // make is called once per menu, so each menu gets its own action owned by that menu.
    if (popup)
        popup->addAction(make(popup));
    if (parent)
        parent->addAction(make(parent));
}

void markListed(TIdList &ids, int kind)
{
    // Only kinds 1 and 2 mark listed tags; negated ids later become disabled entries, and already
    // negative ids are left alone.
    if (kind != 1 && kind != 2)
        return;
    const TTagMenuKind &k = g_kinds[size_t(kind)];
    if (!k.isListed)
        return;
    for (TId &id : ids)
        if (id > 0 && k.isListed(id))
            id = -id;
}
} // namespace

void setTagMenuKind(int kind, const TTagMenuKind &handlers)
{
    if (kind >= 0 && kind < kTagMenuKinds)
        g_kinds[size_t(kind)] = handlers;
}

const TTagMenuKind &tagMenuKind(int kind)
{
    // An out-of-range kind is clamped rather than rejected: -3 reads slot 0, a too-large kind the
    // last slot.
    return g_kinds[size_t(std::clamp(kind, 0, kTagMenuKinds - 1))];
}

QString escapeMenuCaption(const QString &text)
{
    // A doubled "&" is shown literally instead of marking a shortcut letter.
    return QString(text).replace(u'&', u"&&"_s);
}

QString shortMenuCaption(const QString &text)
{
    if (text.size() <= 80)
        return escapeMenuCaption(text);
    // 77 characters plus "..." gives 80; when character 77 would split a surrogate pair the cut
    // moves to 76, giving 79.
    qsizetype cut = 77;
    // Never split a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return escapeMenuCaption(text.left(cut) + u"..."_s);
}

void addMenuSeparator(QMenu *menu, const QString &name)
{
    if (!menu)
        return;
    QAction *sep = menu->addSeparator();
    if (!name.trimmed().isEmpty())
        sep->setObjectName(name);
}

int AddMenuItemsTags(const TDM &dm, const TIdList &tags, bool limit, bool boldTop, bool topFirst, QMenu *popup,
    QMenu *parent, int kind, bool newColumn)
{
    Q_UNUSED(newColumn); // the caller places a new column in its own sub-menu
    int count = 0;
    bool stopped = false;
    auto tooMany = [&] {
        addTo(popup, parent, [](QObject *owner) {
            auto *a = new QAction(u"... (Too many items)"_s, owner);
            a->setEnabled(false);
            return a;
        });
        stopped = true;
    };
    auto pass = [&](int which) { // 0 all, 1 top only, 2 others only
        for (qsizetype i = 0; i < tags.size() && !stopped; ++i) {
            // A negative entry stands for tag -entry shown disabled; tags unknown to the store are
            // skipped.
            const TId entry = tags[i];
            const TId tag = entry < 0 ? -entry : entry;
            if (!dm.checkKWinKWs(tag))
                continue;
            const bool top = dm.KW(tag).topTag;
            if ((which == 1 && !top) || (which == 2 && top))
                continue;
            // With topFirst the count of added tags is compared, otherwise the list index, so at
            // most 21 entries are considered before a disabled "Too many items" entry ends both
            // passes.
            if (limit && (topFirst ? count : int(i)) > 20) {
                tooMany();
                return;
            }
            addTo(
                popup, parent, [&](QObject *owner) { return makeTagAction(dm, tag, entry > 0, boldTop, kind, owner); });
            ++count;
        }
    };
    if (topFirst) {
        pass(1);
        pass(2);
    } else {
        pass(0);
    }
    // Each tag counts once even when it is added to both menus.
    return count;
}

TMenuOptions menuOptionsFromSettings()
{
    return {readOptionBool(u"TopKWSBoldInMenus"_s, true), readOptionBool(u"UseSpaltenInA2ZMenus"_s, false)};
}

QString getA2ZLetters(int n, int buttonCount)
{
    // Twelve buttons read the CharacterGroup options; an option that is not set gives "?".
    const QString name = (buttonCount == 12 ? u"CharacterGroup"_s : u"A2ZMenuCharacter"_s) + QString::number(n);
    const QVariant v = readOption(name, QVariant());
    return v.isValid() ? v.toString() : u"?"_s;
}

QString normalizeMenuLetters(const QString &letters)
{
    QString l = letters;
    l.remove(u';');
    const QCollator &col = a2zCollator();
    QList<QString> chars;
    for (qsizetype i = 0; i < l.size(); ++i) {
        // Keep a surrogate pair together as one letter.
        if (l.at(i).isHighSurrogate() && i + 1 < l.size()) {
            chars << l.mid(i, 2);
            ++i;
        } else {
            chars << QString(l.at(i));
        }
    }
    // stable_sort keeps letters that the collator judges equal in their given order.
    std::stable_sort(
        chars.begin(), chars.end(), [&col](const QString &a, const QString &b) { return col.compare(a, b) < 0; });
    return chars.join(QString());
}

int AddMenuItemsA2Z(const TDM &dm, const QString &letters, bool rest, QMenu *popup, QMenu *parent, int kind,
    int recBinMask, bool markZero, bool markCommon, const TMenuOptions &options)
{
    const bool boldTop = options.topTagsBold;
    const QString sorted = normalizeMenuLetters(letters);
    const bool hasMenu = popup || parent;
    int count = 0;
    if (rest) {
        // Only one menu receives the rest list: the popup when there is one, otherwise the parent;
        // with no menu the call only counts 1.
        TIdList ids = dm.getSortedKWsByFirstLetterReste(sorted, recBinMask, markZero, markCommon);
        markListed(ids, kind);
        if (popup) {
            addMenuSeparator(popup, {});
            count += AddMenuItemsTags(dm, ids, false, boldTop, false, popup, nullptr, kind, false);
        } else if (parent) {
            count += AddMenuItemsTags(dm, ids, false, boldTop, false, nullptr, parent, kind, false);
        } else {
            ++count;
        }
        return count;
    }
    bool columnMode = false;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QChar letter = sorted.at(i);
        TIdList ids = dm.getSortedKWsByFirstLetter(letter, recBinMask, markZero, markCommon);
        markListed(ids, kind);
        if (hasMenu) {
            // Before column mode every letter's tags go inline after a separator in both menus.
            if (!columnMode) {
                addMenuSeparator(popup, {});
                addMenuSeparator(parent, {});
                count += AddMenuItemsTags(dm, ids, false, boldTop, false, popup, parent, kind, false);
            } else if (!ids.isEmpty()) {
                // In column mode each non-empty letter gets its own sub-menu titled with the
                // upper-case letter; empty letters add nothing.
                const QString title = QString(letter).toUpper();
                QMenu *subPopup = popup ? popup->addMenu(title) : nullptr;
                QMenu *subParent = parent ? parent->addMenu(title) : nullptr;
                count += AddMenuItemsTags(dm, ids, false, boldTop, false, subPopup, subParent, kind, true);
            }
        } else {
            ++count;
        }
        // Column mode, when enabled, starts only after the first letter that had tags, so that
        // letter always stays inline.
        if (!columnMode && !ids.isEmpty())
            columnMode = options.lettersInColumns;
    }
    return count;
}
