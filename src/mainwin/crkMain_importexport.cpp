// The main window's import and export commands.
#include "mainwin/crkMain.h"

#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/zbtFileDialogs.h"
#include "base/crkMessages.h"
#include "importexport/crkImport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// The export dialog starts in the user's Documents folder when that exists, and otherwise in the
// home folder.
QString exportFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(docs).exists() ? docs : QDir::homePath();
}
} // namespace

void TfrmMain::importFrom(TImportSource type)
{
    // The list is refreshed only when the import dialog reports success.
    if (runImportDialog(this, m_data, type))
        UpdateAll(smKeep, 0, true);
}

// Collects the list's rows in the order shown; section rows carry keyset ids and other rows
// bookmark ids, so the export follows the visible order and grouping.
QList<TListRow> TfrmMain::listRowsAsShown() const
{
    QList<TListRow> rows;
    const TBMlistModel *model = frameBMs->model();
    const int n = model->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        const TBMnodeData &node = model->node(r);
        rows.append(node.isKeyset ? TListRow {true, node.KSid} : TListRow {false, node.BMid});
    }
    return rows;
}

void TfrmMain::MnIt_ExportHTMLClick(bool utf8)
{
    const QString path = askSaveFileName(this, getText(u"txtExportDateiTitel"_s), exportFolder(),
        utf8 ? u"zbtExportUTF8.htm"_s : u"zbtExport.htm"_s,
        qtFileFilter(getText(u"txtHTMLdateien"_s) + u" (*.htm, *.html)|*.htm;*.html"_s));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString why;
    bool ok = false;
    {
        // The busy guard lasts only for this block, so it has ended before any error message
        // appears.
        const TBusyGuard busy(m_data);
        TExportOptions o;
        o.utf8 = utf8;
        o.dateText = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        o.progress = [this](int count) {
            // The label is updated only every 1000 bookmarks. Processing events without user input
            // lets it repaint while ignoring clicks and keys during the write.
            if (count % 1000 != 0)
                return;
            HTMLlbl_Tags->setText(QString::number(count) + u" Bookmarks exported"_s);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        const QList<TListRow> rows = listRowsAsShown();
        ok = writeNetscapeExport(m_dm, rows, o, path, &why);
        // The final count leaves out section rows.
        const qsizetype count = std::count_if(rows.begin(), rows.end(), [](const TListRow &r) { return !r.section; });
        HTMLlbl_Tags->setText(QString::number(count) + u" Bookmarks exported"_s);
    }
    if (!ok)
        showText2(u"msgExportNotWritten"_s, QDir::toNativeSeparators(path), why);
}

void TfrmMain::MnIt_ExportTagsAsTextClick()
{
    const QString path = askSaveFileName(this, getText(u"txtExportTagsAsTextDateiTitel"_s), exportFolder(),
        u"zbtExportTagsAsText.xml"_s, qtFileFilter(getText(u"txtXMLdateien"_s) + u" (*.xml)|*.xml"_s));
    if (path.isEmpty())
        return;
    // The lambda ends the busy guard before an error message is shown.
    const TXmlSaveResult r = [this, &path] {
        const TBusyGuard busy(m_data);
        return m_dm.xmlSaveData(true, path);
    }();
    if (!r.ok)
        showText2(u"msgExportNotWritten"_s, QDir::toNativeSeparators(path), r.errorText);
}
