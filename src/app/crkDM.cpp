#include "app/crkDM.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

static void initTextResources()
{
    Q_INIT_RESOURCE(texts);
}

const ToldDM &ToldDM::instance()
{
    static const ToldDM dm;
    return dm;
}

ToldDM::ToldDM()
{
    initTextResources();
    QFile f(QStringLiteral(":/texts/srcTexte.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("text table missing from the resources");
        return;
    }
    const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
    m_src.reserve(rows.size());
    for (const auto &row : rows) {
        const QJsonArray cols = row.toArray();
        if (cols.size() >= 2)
            m_src.insert(cols.at(0).toString().toLower(), cols.at(1).toString());
    }
}

QString ToldDM::sourceText(const QString &key) const
{
    return m_src.value(key.toLower());
}
