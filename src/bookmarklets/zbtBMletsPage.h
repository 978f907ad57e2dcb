#pragma once
// The bookmarklets transfer page, GUI-free: the scripts of the basic and the user-defined bookmarklets, the
// page written from the template, and the user rows kept in the settings file. The dialog and `zbt
// bookmarklets` both write the page through here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// One user-defined bookmarklet (a row of the show-main or the take-over list). Tags are names; each is one
// AND row of the tag set the row stands for.
struct TbmletDefData
{
    QString title;
    QStringList tags;
    bool addTags = false; // take-over rows only
    bool silent = false; // take-over rows only
    friend bool operator==(const TbmletDefData &, const TbmletDefData &) = default;
};

// One row of the page.
struct TbmletData
{
    QString linkText;
    QString script;
    QString description;
};

// A tag name as the page's scripts carry it: UTF-8, every byte outside the unreserved set of
// encodeURIComponent (and "'" as well) percent-encoded. Applied once per decoding the name meets on its way:
// the browser decodes the javascript: address, the program decodes its parameter, the receiver decodes the
// tags attribute, so the page holds it encoded three times.
QString bmletPercentEncode(const QString &text);
inline constexpr int kBMletTagEncodings = 3;
QString bmletEncodeTagName(const QString &name);
// A name that a bookmarklet can carry: "+" separates the names on receipt.
bool bmletTagNameUsable(const QString &name);

// The tag set's text as the dialog shows it (names joined by " + ").
QString bmletTagsText(const QStringList &tags);

TbmletData buildBMletTO(const QStringList &tags, bool addTags, bool silent);
TbmletData buildBMletSM(const QStringList &tags);
// The suggested title of a row: "TO" or "zBT", and the tags in parentheses ("TO (+a+b)").
QString buildSuggTitel(bool takeOverTab, const QStringList &tags, bool addTags);

// The nine basic entries, then the show-main rows, then the take-over rows.
QList<TbmletData> bmletPageEntries(const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows);

// Text for HTML element content ("&", "<", ">") and for a double-quoted attribute value ("&", "\"").
QString htmlEscapeText(const QString &text);
QString htmlEscapeAttribute(const QString &text);

// The template as lines: UTF-16 LE or BE or UTF-8 after their byte-order mark, UTF-8 without one.
QStringList bmletTemplateLines(const QByteArray &bytes);

inline const QString kBMletsMarker = QStringLiteral("%includeBookmarklets%");
enum class TBMletsPageStatus { Ok, NoMarker };
// The page's lines: the first marker line replaced by the text before the marker, the table, and the text
// after the marker on a line of its own.
TBMletsPageStatus buildBMletsPageLines(
    QStringList &lines, const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows);
// UTF-16 LE with byte-order mark, every line ended by CR LF.
QByteArray bmletsPageBytes(const QStringList &lines);

// generateBMletsFile: reads templatePath, writes the page to pagePath and copies logoPath beside it (a
// missing or uncopyable logo is ignored). Returns pagePath, or empty when no page was written; a missing,
// empty or marker-less template is shown as its message, a failed write with msgBMletsNotWritten.
QString generateBMletsFile(const QString &templatePath, const QString &logoPath, const QString &pagePath,
    const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows);

inline const QString kBMletsPageName = QStringLiteral("zbtBookmarklets.htm");
inline const QString kBMletsTemplateName = QStringLiteral("zbtBMletsTemplate.htm");
inline const QString kBMletsLogoName = QStringLiteral("zbtLogo50.gif");

// Where the page goes so that the chosen browser can read it: the private per-user temporary folder for a
// browser installed as a plain package; for a snap or flatpak browser (a private /tmp, no hidden folders of
// the home) a non-hidden folder in the user's documents, named per user, its parent only for the user.
bool isSandboxedBrowser(const QString &executable);
QString bmletsPageFolder(bool sandboxed, QString *error = nullptr);

// The user rows of the section [Bookmarklets]: SM<n>Title, SM<n>Tags, TO<n>Title, TO<n>Tags, TO<n>AddTags,
// TO<n>Silent, numbered from 1 up to the first missing title; tags joined by "+".
inline const QString kBMletsSection = QStringLiteral("Bookmarklets");
void readBMletRows(const IniFile &ini, QList<TbmletDefData> &smRows, QList<TbmletDefData> &toRows);
void writeBMletRows(IniFile &ini, const QList<TbmletDefData> &smRows, const QList<TbmletDefData> &toRows);
