#pragma once
// Text lookup by key with parameters. Declared here so that the store and the messages can use it; the
// text module that owns the tables defines it (app/crkTools_text.cpp, in the same core library).

#include <QString>

QString getText(const QString &key);
QString getText1(const QString &key, const QString &p1);
QString getText2(const QString &key, const QString &p1, const QString &p2);
