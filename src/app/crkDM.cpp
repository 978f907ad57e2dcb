/*
 * Loads the two compiled-in JSON text tables once, through the process-wide instance, and answers
 * lookups from memory. Source rows need two columns (key, text) and are stored under the
 * lower-cased key, so lookups ignore case. When a key repeats, the later text wins, but m_srcKeys
 * keeps only the first spelling. Property rows need six columns and are kept in table order. Rows
 * that are too short are skipped.
 */
#include "app/crkDM.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

static void initTextResources()
{
    Q_INIT_RESOURCE(texts);
}

namespace {
QJsonArray readTable(const QString &path)
{
    QFile f(path);
    // A missing resource gives an empty array, so the module ends up empty instead of failing.
    // Malformed JSON also yields an empty array, because fromJson returns a null document.
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("text table %s missing from the resources", qUtf8Printable(path));
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).array();
}
} // namespace

const ToldDM &ToldDM::instance()
{
    static const ToldDM dm;
    return dm;
}

ToldDM::ToldDM()
{
    initTextResources();
    const QJsonArray src = readTable(QStringLiteral(":/texts/srcTexte.json"));
    m_src.reserve(src.size());
    for (const auto &row : src) {
        const QJsonArray cols = row.toArray();
        if (cols.size() < 2)
            continue;
        const QString key = cols.at(0).toString();
        // The check comes before the insert, so only a key's first spelling is listed.
        if (!m_src.contains(key.toLower()))
            m_srcKeys << key;
        m_src.insert(key.toLower(), cols.at(1).toString());
    }
    const QJsonArray prp = readTable(QStringLiteral(":/texts/prpTexte.json"));
    m_prp.reserve(prp.size());
    for (const auto &row : prp) {
        const QJsonArray c = row.toArray();
        if (c.size() < 6)
            continue;
        m_prp.append(TPrpTextRow {c.at(0).toString(), c.at(1).toString(), c.at(2).toString(), c.at(3).toString(),
            c.at(4).toString(), c.at(5).toString()});
    }
}

QString ToldDM::sourceText(const QString &key) const
{
    return m_src.value(key.toLower());
}

QStringList ToldDM::sourceKeys() const
{
    return m_srcKeys;
}

QList<TPrpTextRow> ToldDM::propertyRows(const QString &form) const
{
    QList<TPrpTextRow> out;
    for (const TPrpTextRow &r : m_prp) {
        if (r.form.compare(form, Qt::CaseInsensitive) == 0)
            out.append(r);
    }
    return out;
}
