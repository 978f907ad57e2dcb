// End to end with a real browser: Chromium under Xvfb opens the generated bookmarklets page, then a take-over
// bookmarklet (tags a'b"c%d, silent) runs on a test page titled A "q" & 'z' ü 50% at
// http://127.0.0.1:PORT/p?x=1&y=2; Chromium hands the pzbt: address to the handler registered in a private
// XDG_DATA_HOME (the program, started as a second instance through a recorder of its argument), the running
// program stores the bookmark silently, and its data file holds exactly that address, title and tag.
// Skipped where Chromium, Xvfb, xdotool or xdg-open is missing.
#include "base/zbtProtocol.h"
#include "bookmarklets/zbtBMletsPage.h"
#include "platform/zbtSchemeHandler.h"
#include "store/crkDB.h"
#include "support/zbtTestSupport.h"
#include "support/zbtXvfb.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using XvfbTest::xdotool;

namespace {
const QString kTitle = u"A \"q\" & 'z' ü 50%"_s;
const QString kTag = u"a'b\"c%d"_s;

// The value of attribute name, quoted or not, in an element text.
QString attribute(const QString &element, const QString &name)
{
    const QRegularExpression re(u"\\s"_s + name + u"=(\"([^\"]*)\"|([^\\s/>]*))"_s);
    const auto m = re.match(element);
    if (!m.hasMatch())
        return {};
    return m.captured(2).isNull() ? m.captured(3) : m.captured(2);
}

QString unwrapQuotes(const QString &s)
{
    return s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"') ? s.mid(1, s.size() - 2) : s;
}
} // namespace

class tst_bmletsChromium : public QObject
{
    Q_OBJECT
    QString m_chromium;
    QTemporaryDir m_dir;
    QTcpServer m_http;
    int m_requests = 0;
    QProcess m_browser;
    QProcess m_program;

private Q_SLOTS:
    void initTestCase()
    {
        if (!XvfbTest::skipReason().isEmpty())
            QSKIP(qPrintable(XvfbTest::skipReason()));
        for (const QString &n : {u"chromium"_s, u"chromium-browser"_s})
            if (m_chromium.isEmpty())
                m_chromium = QStandardPaths::findExecutable(n);
        if (m_chromium.isEmpty())
            QSKIP("Chromium is not installed (Debian package chromium): the end-to-end bookmarklet test is skipped");
        if (QStandardPaths::findExecutable(u"xdg-open"_s).isEmpty())
            QSKIP("xdg-open is not installed");
        const QByteArray page = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>A \"q\" &amp; 'z' ü "
                                u"50%</title></head><body><h1>test page</h1></body></html>"_s.toUtf8();
        connect(&m_http, &QTcpServer::newConnection, this, [this, page] {
            while (QTcpSocket *s = m_http.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s, page] {
                    if (!s->readAll().startsWith("GET "))
                        return;
                    ++m_requests;
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        QVERIFY(m_http.listen(QHostAddress::LocalHost));
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(10000))
                m_program.kill();
        }
        if (m_browser.state() != QProcess::NotRunning) {
            m_browser.terminate();
            if (!m_browser.waitForFinished(10000))
                m_browser.kill();
        }
    }

    void takeOverBookmarkletReachesTheHandler()
    {
        const QString port = QString::number(m_http.serverPort());
        const QString origin = u"http://127.0.0.1:"_s + port;
        const QString testUrl = origin + u"/p?x=1&y=2"_s;

        // The page, written as the dialog writes it, with one take-over row.
        const QString pageFile = m_dir.filePath(u"page/zbtBookmarklets.htm"_s);
        QDir().mkpath(m_dir.filePath(u"page"_s));
        const QList<TbmletDefData> to {{u"TO test"_s, {kTag}, false, true}};
        QCOMPARE(generateBMletsFile(QStringLiteral(ZBT_RESOURCES_DIR "/zbtBMletsTemplate.htm"),
                     QStringLiteral(ZBT_RESOURCES_DIR "/zbtLogo50.gif"), pageFile, {}, to),
            pageFile);
        const QString bookmarklet = buildBMletTO({kTag}, false, true).script;

        // The handler of pzbt: in a private XDG_DATA_HOME.
        const QString xdg = m_dir.filePath(u"xdg"_s);
        QDir().mkpath(xdg + u"/applications"_s);
        const QString record = m_dir.filePath(u"args.txt"_s);
        // The program with settings and a data file of its own, isolated from other running instances.
        const QString ini = m_dir.filePath(u"Zorbith.ini"_s);
        const QString data = m_dir.filePath(u"bookmarks.xzbt"_s);
        {
            TDM empty;
            QVERIFY(empty.xmlSaveData(false, data).ok);
        }
        QVERIFY(writeWholeFile(ini,
            "[Preferences]\r\nShowAtStart=False\r\nOptionsVersion=2\r\nRegisterPzbtHandler=False\r\nlastLoadedFile="
                + data.toUtf8() + "\r\n"));
        const QString exec = desktopExecArgument(QStringLiteral(ZBT_ARGS_RECORDER)) + u' '
            + desktopExecArgument(QStringLiteral(ZBT_ZORBITH))
            + u" %u"_s; // a second start hands its one parameter over
        QVERIFY(writeWholeFile(xdg + u"/applications/zbt-test-pzbt.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=pzbt test\nExec=" + exec.toUtf8()
                + "\nMimeType=x-scheme-handler/pzbt;\nNoDisplay=true\n"));
        const QByteArray mimeapps = "[Default Applications]\nx-scheme-handler/pzbt=zbt-test-pzbt.desktop\n";
        QVERIFY(writeWholeFile(xdg + u"/applications/mimeapps.list"_s, mimeapps));
        QVERIFY(writeWholeFile(xdg + u"/mimeapps.list"_s, mimeapps));

        // A private profile: the bookmarklet on the bookmarks bar, the external-protocol prompt allowed for the
        // test page's origin.
        const QString profile = m_dir.filePath(u"profile"_s);
        QDir().mkpath(profile + u"/Default"_s);
        QJsonObject item {{u"id"_s, u"5"_s}, {u"name"_s, u"TO test"_s}, {u"type"_s, u"url"_s}, {u"url"_s, bookmarklet},
            {u"date_added"_s, u"13300000000000000"_s}};
        auto folder = [](const QString &id, const QString &name, const QJsonArray &children) {
            return QJsonObject {{u"id"_s, id}, {u"name"_s, name}, {u"type"_s, u"folder"_s}, {u"children"_s, children},
                {u"date_added"_s, u"13300000000000000"_s}, {u"date_modified"_s, u"0"_s}};
        };
        const QJsonObject bookmarks {{u"version"_s, 1},
            {u"roots"_s,
                QJsonObject {{u"bookmark_bar"_s, folder(u"1"_s, u"Bookmarks bar"_s, QJsonArray {item})},
                    {u"other"_s, folder(u"2"_s, u"Other bookmarks"_s, {})},
                    {u"synced"_s, folder(u"3"_s, u"Mobile bookmarks"_s, {})}}}};
        QVERIFY(writeWholeFile(profile + u"/Default/Bookmarks"_s, QJsonDocument(bookmarks).toJson()));
        const QJsonObject prefs {
            {u"bookmark_bar"_s, QJsonObject {{u"show_on_all_tabs"_s, true}, {u"show_apps_shortcut"_s, false}}},
            {u"protocol_handler"_s,
                QJsonObject {
                    {u"allowed_origin_protocol_pairs"_s, QJsonObject {{origin, QJsonObject {{u"pzbt"_s, true}}}}}}}};
        QVERIFY(writeWholeFile(profile + u"/Default/Preferences"_s, QJsonDocument(prefs).toJson()));
        QVERIFY(writeWholeFile(profile + u"/First Run"_s, ""));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, xdg);
        env.insert(u"XDG_CONFIG_HOME"_s, xdg);
        env.insert(u"ZBT_RECORD_ARGS"_s, record);
        const QString run = m_dir.filePath(u"run"_s);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(u"TMPDIR"_s, run);
        env.insert(u"XDG_RUNTIME_DIR"_s, run);
        env.insert(u"QT_LOGGING_RULES"_s, u"zbt.app.info=true"_s);
        m_program.setProcessEnvironment(env);
        m_program.start(QStringLiteral(ZBT_ZORBITH), {u"-ini"_s, ini});
        QVERIFY(m_program.waitForStarted(10000));
        QByteArray log;
        auto logged = [&](const char *what) {
            log += m_program.readAllStandardError();
            return log.contains(what);
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged("started;"), 30000);
        m_browser.setProcessEnvironment(env);
        QStringList args {u"--user-data-dir="_s + profile, u"--no-first-run"_s, u"--no-default-browser-check"_s,
            u"--password-store=basic"_s, u"--disable-gpu"_s, u"--test-type"_s, u"--window-position=0,0"_s,
            u"--window-size=1000,700"_s};
        if (geteuid() == 0)
            args << u"--no-sandbox"_s;
        m_browser.start(m_chromium, args << QUrl::fromLocalFile(pageFile).toString());
        QVERIFY(m_browser.waitForStarted(10000));
        // The generated page opens: its title becomes the window's.
        auto windowWithTitle = [](const QString &t) {
            QProcess p;
            p.start(u"xdotool"_s, {u"search"_s, u"--name"_s, t});
            p.waitForFinished(5000);
            return !p.readAllStandardOutput().trimmed().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(windowWithTitle(u"Zorbith bookmarklets"_s), 60000);

        // The test page, then the bookmarklet from the bookmarks bar (reached with Alt+Shift+B).
        xdotool({u"key"_s, u"ctrl+l"_s});
        xdotool({u"type"_s, u"--delay"_s, u"10"_s, testUrl});
        xdotool({u"key"_s, u"Return"_s});
        QTRY_VERIFY_WITH_TIMEOUT(m_requests > 0 && windowWithTitle(u"50%"_s), 30000);
        auto clickBookmarklet = [] {
            xdotool({u"key"_s, u"Escape"_s});
            xdotool({u"key"_s, u"alt+shift+b"_s});
            // The saved tab groups button comes first, then the bookmarks.
            xdotool({u"key"_s, u"Right"_s});
            xdotool({u"key"_s, u"Return"_s});
        };
        // The recorder creates the file before it writes: wait for a whole line, not for the file.
        auto recorded = [&] { return readWholeFile(record).contains(u'\n'); };
        // The page may still be settling: a few tries.
        for (int i = 0; i < 5 && !recorded(); ++i) {
            clickBookmarklet();
            if (QTest::qWaitFor(recorded, 5000))
                break;
        }
        QVERIFY(recorded());

        const QString received = readWholeFile(record).section(u'\n', 0, 0);
        qInfo("received: %s", qUtf8Printable(received));
        QVERIFY(received.startsWith(u"pzbt:"_s));
        // The browser decoded the page's script once; the program decodes its parameter once.
        const QString command = decodeUtf8Percent(received.mid(5));
        QVERIFY2(command.startsWith(u"<to "_s), qPrintable(command));
        QCOMPARE(attribute(command, u"url"_s), testUrl);
        QCOMPARE(attribute(command, u"silent"_s), u"True"_s);
        // The title and the tags are decoded once more by the receiver.
        const QString title = attribute(command, u"title"_s);
        QVERIFY2(!title.contains(u'"') && !title.contains(u' '), qPrintable(title));
        QCOMPARE(unwrapQuotes(decodeUtf8Percent(title)), kTitle);
        const QString tags = attribute(command, u"tags"_s);
        QVERIFY2(!tags.contains(u'\'') && !tags.contains(u'"'), qPrintable(tags));
        QCOMPARE(decodeUtf8Percent(tags), kTag);

        // The running program took it over without a dialog; on SIGTERM it saves.
        QTRY_VERIFY2_WITH_TIMEOUT(logged("take-over hint"), log.constData(), 30000);
        m_program.terminate();
        QVERIFY(m_program.waitForFinished(30000));
        TDM dm;
        QVERIFY(dm.xmlLoadData(true, data, kNoId).ok());
        const TId bm = dm.locateURL(testUrl);
        QVERIFY2(bm > 0, log.constData());
        QCOMPARE(dm.BM(bm).title, kTitle);
        QStringList tagNames;
        for (TId t : dm.getKWsOfKS(dm.BM(bm).keysetID))
            tagNames << dm.KW(t).title;
        QCOMPARE(tagNames, QStringList {kTag});
    }
};

int main(int argc, char **argv)
{
    return XvfbTest::run<tst_bmletsChromium>(argc, argv, false, "1280x800x24");
}
#include "tst_bmletsChromium.moc"
