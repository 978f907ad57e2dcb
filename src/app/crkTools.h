#pragma once
// Text lookup with parameters.

#include <QString>

QString getText(const QString &key);
QString getText1(const QString &key, const QString &p1);
QString getText2(const QString &key, const QString &p1, const QString &p2);
