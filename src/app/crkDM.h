#pragma once
// The text tables: messages, questions and menu texts looked up by key.

#include <QHash>
#include <QString>

class ToldDM
{
public:
    // The process-wide text module, loaded from the compiled-in table on first use.
    static const ToldDM &instance();

    // English text of a key (case-insensitive); a null string when the key is missing or empty.
    QString sourceText(const QString &key) const;
    qsizetype sourceCount() const { return m_src.size(); }

private:
    ToldDM();
    QHash<QString, QString> m_src; // lower-cased key -> English text
};
