/*
 * Implements the in-memory INI store. parse splits the bytes into Line records that keep each
 * line's text and line end, classed as header, key or raw, and toBytes joins them back. Lookups
 * scan that list, matching names without regard to case. Writes edit a key in place or insert
 * lines, and each real change sets the modified flag that save and pointAt consult.
 */
#include "base/zbtIniFile.h"

#include "base/zbtProtocol.h"
#include "base/zbtSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value cannot hold a line break: it would end the line.
QString oneLine(const QString &v)
{
    if (!v.contains(u'\r') && !v.contains(u'\n'))
        return v;
    QString s = v;
    s.replace(u"\r\n"_s, u" "_s);
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}
} // namespace

// ---- parsing and writing ----------------------------------------------------------------------

void IniFile::clear()
{
    m_lines.clear();
    m_bom = false;
    m_modified = false;
}

void IniFile::parse(const QByteArray &input)
{
    clear();
    QByteArrayView bytes(input);
    // A leading UTF-8 byte-order mark is dropped from the text but remembered, so that toBytes
    // writes it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        bytes = bytes.sliced(3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Text that fails as UTF-8 is decoded again as Windows-1252. toBytes then writes it as UTF-8,
    // so only UTF-8 input comes back byte for byte.
    if (utf8.hasError())
        text = decodeWindows1252(bytes);

    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        // A line ends at "\r\n", a lone "\r" or a lone "\n". Input that ends with a line end gives
        // no empty extra line, because the loop stops once start reaches n.
        while (i < n && text.at(i) != u'\r' && text.at(i) != u'\n')
            ++i;
        Line line;
        line.text = text.mid(start, i - start);
        if (i < n) {
            if (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                line.eol = u"\r\n"_s;
            else
                line.eol = QString(text.at(i));
        }
        start = i + line.eol.size();

        const QString t = line.text.trimmed();
        if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']')) {
            line.kind = Line::Kind::Section;
            line.name = t.mid(1, t.size() - 2).trimmed();
        } else if (!t.startsWith(u';') && !t.startsWith(u'#')) {
            const qsizetype eq = line.text.indexOf(u'=');
            if (eq > 0 && !line.text.left(eq).trimmed().isEmpty()) {
                line.kind = Line::Kind::Key;
                line.name = line.text.left(eq).trimmed();
                // valueStart indexes the untrimmed text. So "Size = 10" has the name "Size" and
                // the value " 10" with its blank, which readInteger trims.
                line.valueStart = eq + 1;
            }
        }
        m_lines.append(line);
    }
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Line &l : m_lines) {
        text += l.text;
        text += l.eol;
    }
    QByteArray out;
    if (m_bom)
        out = "\xEF\xBB\xBF";
    out += text.toUtf8();
    return out;
}

bool IniFile::load(const QString &path)
{
    clear();
    m_path = path;
    m_fileExisted = false;
    // A missing file or an empty path counts as loaded. The content stays empty and fileExisted
    // stays false, so the first save creates the file.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read settings file %s: %s", qUtf8Printable(path), qUtf8Printable(f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    m_fileExisted = true;
    parse(bytes);
    return true;
}

bool IniFile::save(QString *error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = u"no settings file"_s;
        return false;
    }
    if (m_readOnly) {
        if (error)
            *error = u"settings file is read-only"_s;
        return false;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString why;
    if (!SafeFile::writeAtomically(m_path, toBytes(), &why)) {
        qWarning("Cannot write settings file %s: %s", qUtf8Printable(m_path), qUtf8Printable(why));
        if (error)
            *error = why;
        return false;
    }
    m_modified = false;
    m_fileExisted = true;
    return true;
}

bool IniFile::pointAt(const QString &newPath)
{
    bool ok = true;
    // Only a changed, writable store with a path is saved first. The new file is read even when
    // that save fails, and the result is false if either step failed. The read-only flag is
    // dropped for the new file.
    if (m_modified && !m_readOnly && !m_path.isEmpty())
        ok = save();
    m_readOnly = false;
    return load(newPath) && ok;
}

// ---- lookup ---------------------------------------------------------------------------------

void IniFile::splitPath(const QString &path, QString &section, QString &key)
{
    // The cut is at the last backslash, so a section name may itself hold backslashes: "A\B\Key"
    // gives section "A\B" and key "Key".
    const qsizetype cut = path.lastIndexOf(u'\\');
    if (cut < 0) {
        section.clear();
        key = path.trimmed();
    } else {
        section = path.left(cut).trimmed();
        key = path.mid(cut + 1).trimmed();
    }
}

qsizetype IniFile::findSectionLine(const QString &section) const
{
    if (section.isEmpty())
        return -2;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Line::Kind::Section && sameName(m_lines.at(i).name, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype headerLine) const
{
    qsizetype i = headerLine == -2 ? 0 : headerLine + 1;
    // A section ends at the next header of any name, so for a repeated section only its first
    // block is covered.
    while (i < m_lines.size() && m_lines.at(i).kind != Line::Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKeyLine(const QString &section, const QString &key) const
{
    if (key.isEmpty())
        return -1;
    // Every section of that name in file order (a file may repeat a section); the first key wins.
    bool inSection = section.isEmpty();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (l.kind == Line::Kind::Section) {
            // Each header switches the state, so with an empty section only the lines before the
            // first header are searched.
            inSection = !section.isEmpty() && sameName(l.name, section);
            continue;
        }
        if (inSection && l.kind == Line::Kind::Key && sameName(l.name, key))
            return i;
    }
    return -1;
}

bool IniFile::hasValue(const QString &path) const
{
    QString section, key;
    splitPath(path, section, key);
    return findKeyLine(section, key) >= 0;
}

std::optional<QString> IniFile::value(const QString &path) const
{
    QString section, key;
    splitPath(path, section, key);
    const qsizetype i = findKeyLine(section, key);
    if (i < 0)
        return std::nullopt;
    const Line &l = m_lines.at(i);
    return l.text.mid(l.valueStart);
}

QString IniFile::readString(const QString &path, const QString &dflt) const
{
    return value(path).value_or(dflt);
}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    bool ok = false;
    // Only base 10 is read; text outside the int range fails like any other non-number.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> IniFile::parseBool(const QString &text)
{
    const QString t = text.trimmed();
    if (sameName(t, u"True"_s) || sameName(t, u"YES"_s) || sameName(t, u"Y"_s))
        return true;
    if (sameName(t, u"False"_s) || sameName(t, u"NO"_s) || sameName(t, u"N"_s))
        return false;
    // Example: "2" reads as true, "0" as false, and "maybe" as no value, so readBool returns its
    // default for it.
    if (const auto i = parseInteger(t))
        return *i != 0;
    return std::nullopt;
}

QString IniFile::boolText(bool v)
{
    return v ? u"True"_s : u"False"_s;
}

int IniFile::readInteger(const QString &path, int dflt) const
{
    const auto v = value(path);
    if (!v)
        return dflt;
    return parseInteger(*v).value_or(dflt);
}

bool IniFile::readBool(const QString &path, bool dflt) const
{
    const auto v = value(path);
    if (!v)
        return dflt;
    return parseBool(*v).value_or(dflt);
}

// ---- changing ---------------------------------------------------------------------------------

QString IniFile::defaultEol() const
{
    // New lines copy the first line end found in the file, so a file that uses "\n" keeps it. An
    // empty file, or a single line with no end, gets "\r\n".
    for (const Line &l : m_lines) {
        if (!l.eol.isEmpty())
            return l.eol;
    }
    return u"\r\n"_s;
}

void IniFile::insertLine(qsizetype at, Line line)
{
    const QString eol = defaultEol();
    if (at > 0 && m_lines.at(at - 1).eol.isEmpty()) {
        // The line before was the last one and had no line end: it gets one, the new last line none.
        m_lines[at - 1].eol = eol;
        line.eol.clear();
    } else {
        line.eol = eol;
    }
    m_lines.insert(at, line);
}

void IniFile::writeString(const QString &path, const QString &rawValue)
{
    // Example: "a\r\nb" is stored as "a b".
    const QString value = oneLine(rawValue);
    QString section, key;
    splitPath(path, section, key);
    if (key.isEmpty())
        return;
    const qsizetype i = findKeyLine(section, key);
    // Only the first matching key line is changed, and its text before valueStart is kept, so
    // "Size = 10" keeps its " = ". Writing the same value leaves the modified flag unset.
    if (i >= 0) {
        Line &l = m_lines[i];
        if (l.text.mid(l.valueStart) == value)
            return;
        l.text = l.text.left(l.valueStart) + value;
        m_modified = true;
        return;
    }
    Line keyLine;
    keyLine.kind = Line::Kind::Key;
    keyLine.name = key;
    keyLine.text = key + u'=' + value;
    keyLine.valueStart = key.size() + 1;

    // The empty section comes back as -2, so a key without a section goes into the leading part
    // rather than under a new header.
    const qsizetype header = findSectionLine(section);
    if (header == -1) {
        // A new section at the end of the file, after a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty()) {
            Line blank;
            insertLine(m_lines.size(), blank);
        }
        Line h;
        h.kind = Line::Kind::Section;
        h.name = section;
        h.text = u'[' + section + u']';
        insertLine(m_lines.size(), h);
        insertLine(m_lines.size(), keyLine);
    } else {
        // After the last line of the section that is not blank.
        qsizetype at = sectionEnd(header);
        const qsizetype first = header == -2 ? 0 : header + 1;
        // Example: for "[S]", "a=1", "", "[T]", sectionEnd is 3 and the key goes in at 2, so the
        // blank line still separates the sections.
        while (at > first && m_lines.at(at - 1).kind == Line::Kind::Raw && m_lines.at(at - 1).text.trimmed().isEmpty())
            --at;
        insertLine(at, keyLine);
    }
    m_modified = true;
}

void IniFile::writeInteger(const QString &path, int value)
{
    writeString(path, QString::number(value));
}

void IniFile::writeBool(const QString &path, bool value)
{
    writeString(path, boolText(value));
}

void IniFile::deleteKey(const QString &path)
{
    QString section, key;
    splitPath(path, section, key);
    qsizetype i;
    // Every occurrence is removed, in every block of the section, by searching again after each
    // removal.
    while ((i = findKeyLine(section, key)) >= 0) {
        // When the removed line was the last one, with no line end, the line before loses its end,
        // so the file still ends without one.
        if (m_lines.at(i).eol.isEmpty() && i > 0)
            m_lines[i - 1].eol.clear();
        m_lines.removeAt(i);
        m_modified = true;
    }
}

bool IniFile::hasSection(const QString &section) const
{
    return findSectionLine(section) >= 0;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Line &l : m_lines) {
        if (l.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        for (const QString &s : std::as_const(names))
            seen = seen || sameName(s, l.name);
        if (!seen)
            names << l.name;
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    bool inSection = section.isEmpty();
    for (const Line &l : m_lines) {
        if (l.kind == Line::Kind::Section) {
            inSection = !section.isEmpty() && sameName(l.name, section);
            continue;
        }
        if (!inSection || l.kind != Line::Kind::Key)
            continue;
        bool seen = false;
        for (const QString &k : std::as_const(out))
            seen = seen || sameName(k, l.name);
        if (!seen)
            out << l.name;
    }
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    qsizetype h;
    // Each pass removes the first remaining block of that name, from its header up to the next
    // header. The empty name gives -2 and removes nothing.
    while ((h = findSectionLine(section)) >= 0) {
        const qsizetype end = sectionEnd(h);
        m_lines.remove(h, end - h);
        m_modified = true;
    }
}
