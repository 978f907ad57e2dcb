/*
 * Turns drag-and-drop and clipboard data into link fields. Drops are read in a fixed order: a link
 * with a title first, then the first local file, then plain text. The clipboard variant prefers
 * plain text. From that text it takes a valid address, or one found inside it, together with up to
 * 511 characters of surrounding text as a comment. Small helpers for labels, item views and focus
 * follow.
 */
#include "app/crkTools_drop.h"

#include "app/crkTools_link.h"
#include "base/zbtOptions.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
const QString kMozUrl = u"text/x-moz-url"_s;
const QString kNetscapeUrl = u"_NETSCAPE_URL"_s;

// Two lines, address and title; Mozilla writes UTF-16 (little-endian, without a mark), others UTF-8.
QString decodeLinkFormat(const QByteArray &raw)
{
    // This is a heuristic. An even length with a zero byte means UTF-16, because ASCII text in
    // UTF-16 LE holds zero bytes and UTF-8 text does not.
    if (raw.size() >= 2 && raw.size() % 2 == 0 && (raw.contains('\0'))) {
        QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return QString::fromUtf8(raw);
}

bool linkWithTitle(const QMimeData *mime, QString &url, QString &title)
{
    // The Mozilla format is tried first. A format counts only when its second line, the title, is
    // not blank; otherwise the next format is tried.
    for (const QString &format : {kMozUrl, kNetscapeUrl}) {
        if (!mime->hasFormat(format))
            continue;
        QString s = decodeLinkFormat(mime->data(format));
        // Truncating before splitting caps the work on huge data. Removing NULs drops terminators
        // left in the raw bytes.
        s.truncate(kMaxDroppedText);
        s.remove(u'\0');
        const QStringList lines = s.split(u'\n');
        const QString t = lines.size() > 1 ? lines.at(1).trimmed() : QString();
        if (!t.isEmpty()) {
            url = lines.at(0).trimmed();
            title = t;
            return true;
        }
    }
    return false;
}

QString firstLocalFile(const QMimeData *mime)
{
    if (!mime->hasUrls())
        return {};
    // Non-local URLs are skipped; only the first local file is used.
    for (const QUrl &u : mime->urls())
        if (u.isLocalFile())
            return QDir::toNativeSeparators(u.toLocalFile());
    return {};
}

QString droppedText(const QMimeData *mime)
{
    QString text = mime->hasText() ? mime->text() : QString();
    // Blank text falls back to the first URL's string.
    if (text.trimmed().isEmpty() && mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (!urls.isEmpty())
            text = urls.first().toString();
    }
    return text.left(kMaxDroppedText);
}
} // namespace

bool mimeHasLinkOrFiles(const QMimeData *mime)
{
    return mime && (mime->hasUrls() || mime->hasFormat(kMozUrl) || mime->hasFormat(kNetscapeUrl));
}

int dropLinkData(const QMimeData *mime, TBMpropsData &rec)
{
    // The reset runs first, so a dkNone or dkText result never carries fields from an earlier
    // drop.
    resetBMpropsData(rec);
    if (!mime)
        return dkNone;
    QString url, title;
    if (linkWithTitle(mime, url, title)) {
        rec.newDescr = title;
        rec.newURL = url;
        return dkLink;
    }
    const QString file = firstLocalFile(mime);
    if (!file.isEmpty()) {
        const QString ext = QFileInfo(file).suffix().toLower();
        // A title is read only for HTML-like suffixes, compared in lower case. An empty title, or
        // any other suffix, falls back to the file name.
        if (ext == u"htm"_s || ext == u"html"_s || ext == u"mht"_s || ext == u"mhtml"_s)
            rec.newDescr = readHtmlTitle(file);
        if (rec.newDescr.trimmed().isEmpty())
            rec.newDescr = QFileInfo(file).fileName();
        rec.newURL = file;
        return dkFile;
    }
    // This returns dkText even when the text is empty.
    rec.newURL = droppedText(mime).trimmed();
    return dkText;
}

void clipboardLinkData(const QMimeData *clipboard, TLinkSlot &slot, bool checkFiles)
{
    slot.currentURL.clear();
    slot.currentTitle.clear();
    slot.comment.clear();
    if (!clipboard)
        return;
    TBMpropsData scratch;
    int kind = dkText;
    // Text wins: a clipboard with both text and URLs takes this branch, and kind stays dkText.
    if (clipboard->hasText())
        scratch.newURL = clipboard->text().left(kMaxDroppedText).trimmed();
    else
        kind = dropLinkData(clipboard, scratch);
    // Without checkFiles, link and file kinds leave the slot cleared.
    if (kind == dkLink || kind == dkFile) {
        if (checkFiles) {
            slot.currentURL = scratch.newURL;
            slot.currentTitle = scratch.newDescr;
        }
        return;
    }
    const QString text = scratch.newURL;
    // Non-printable characters are replaced before the validity check.
    const QString spaced = replaceNonPrintable(text);
    const QString clean = spaced.trimmed();
    QString address, context;
    if (isValidURL(clean)) {
        address = clean;
    } else {
        address = extractURL(clean).trimmed();
        if (!address.isEmpty()) {
            // Worked example for a 2000-character text with a 40-character address at 1000: 1040 ≥
            // 512, so the window starts at max(0, 1000+20−255) = 765 and spans 511 characters
            // around the address. The same address at 100 ends at 140 < 512, so the first 511
            // characters are used.
            if (text.size() < 512) {
                context = text;
            } else {
                // Where the address stands in the text (an added "http://" is not in it).
                QString found = address;
                qsizetype pos = spaced.indexOf(found);
                if (pos < 0 && address.startsWith(u"http://"_s)) {
                    found = address.mid(7);
                    pos = spaced.indexOf(found);
                }
                // An address not found counts as position 0.
                pos = std::max<qsizetype>(pos, 0);
                if (pos + found.size() < 512)
                    context = text.left(511);
                else
                    context = text.mid(std::max<qsizetype>(0, pos + found.size() / 2 - 255), 511);
            }
        }
    }
    if (!address.isEmpty()) {
        slot.currentURL = address;
        slot.currentTitle = u'(' + address + u')';
        slot.comment = context;
    }
}

void clipboardLinkData(TLinkSlot &slot)
{
    const QClipboard *cb = QGuiApplication::clipboard();
    clipboardLinkData(cb ? cb->mimeData() : nullptr, slot, readOptionBool(u"checkClpb4Files"_s, false));
}

void labelHintIfTruncated(QLabel *label)
{
    if (!label)
        return;
    const int w = label->fontMetrics().horizontalAdvance(label->text());
    // The hint is cleared when the text fits, so no stale hint remains.
    label->setToolTip(w > label->contentsRect().width() - 3 ? label->text() : QString());
}

void selectNodeUnderCursor(QAbstractItemView *view)
{
    if (!view)
        return;
    // The cursor's global position is mapped into viewport coordinates. ClearAndSelect|Rows
    // replaces the selection with the whole row.
    const QModelIndex i = view->indexAt(view->viewport()->mapFromGlobal(QCursor::pos()));
    if (i.isValid() && view->selectionModel())
        view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool panelHasFocus(QWidget *window, QWidget *panel)
{
    QWidget *f = window ? window->focusWidget() : nullptr;
    // This is true for the panel itself or any descendant; a null window or panel gives false.
    return f && panel && (f == panel || panel->isAncestorOf(f));
}

bool desktopCompositionEnabled()
{
    return false;
}
