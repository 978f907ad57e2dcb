#pragma once
// The text module: the source table (messages, questions, menu texts looked up by key) and the property
// table (captions, texts and hints of window components, applied by localizeForm). Both are compiled in.

#include <QHash>
#include <QList>
#include <QString>

// One row of the property table mtbl_PrpTexte (the German column and the notes are not shipped).
struct TPrpTextRow
{
    QString form; // FORM: window or frame name
    QString komponente; // KOMPONENTE: component name inside it
    QString kompZusatz; // KOMPZUSATZ: empty, or an item selector such as "Item[3]" or "HeaderColumns[0](Tag)"
    QString property; // PROPERTY: "Caption", "Text" or "Hint"
    QString textE; // TEXT_E: English text, "<CRLF>" for a line break
    QString textSetzen; // TEXTSETZEN: "x" when the row is applied
    bool applied() const { return textSetzen.trimmed() == QStringLiteral("x"); }
};

class ToldDM
{
public:
    // The process-wide text module, loaded from the compiled-in tables on first use.
    static const ToldDM &instance();

    // English text of a key (case-insensitive); a null string when the key is missing.
    QString sourceText(const QString &key) const;
    bool hasSourceKey(const QString &key) const { return m_src.contains(key.toLower()); }
    qsizetype sourceCount() const { return m_src.size(); }
    QStringList sourceKeys() const; // as spelled in the table, table order

    // The property-table rows of one window or frame (FORM compared without regard to case), table order.
    QList<TPrpTextRow> propertyRows(const QString &form) const;
    const QList<TPrpTextRow> &allPropertyRows() const { return m_prp; }

private:
    ToldDM();
    QHash<QString, QString> m_src; // lower-cased key -> English text
    QStringList m_srcKeys;
    QList<TPrpTextRow> m_prp;
};
