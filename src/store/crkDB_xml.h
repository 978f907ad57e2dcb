#pragma once
// Names the data file's reader and writer share; private to the store.

#include <QString>

#include <string_view>

namespace XmlFile {
inline constexpr std::string_view kRootName = "zorbithBookmarks";
inline const QString kInvalidTag = QStringLiteral("(invalid tag)");
inline const QString kNotFound = QStringLiteral("(not found)");

// The one character rule of reader and writer: what XML 1.0 can hold. Other control characters, U+FFFE and
// U+FFFF are dropped; a lone surrogate becomes U+FFFD. The reader applies it to every text it takes, so a
// load, save and load gives the same store.
inline bool xmlCharAllowed(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

inline QString xmlCleanText(QString s)
{
    const auto bad = [&s](qsizetype i) {
        const char16_t c = s.at(i).unicode();
        if (!QChar::isSurrogate(c))
            return !xmlCharAllowed(c);
        if (QChar::isHighSurrogate(c))
            return !(i + 1 < s.size() && s.at(i + 1).isLowSurrogate());
        return !(i > 0 && s.at(i - 1).isHighSurrogate());
    };
    qsizetype i = 0;
    while (i < s.size() && !bad(i))
        ++i;
    if (i == s.size())
        return s;
    QString out = s.first(i);
    for (; i < s.size(); ++i) {
        if (!bad(i))
            out += s.at(i);
        else if (s.at(i).isSurrogate())
            out += QChar(QChar::ReplacementCharacter);
    }
    return out;
}
} // namespace XmlFile
