#pragma once
// Names the data file's reader and writer share; private to the store.

#include <QString>

#include <string_view>

namespace XmlFile {
inline constexpr std::string_view kRootName = "zorbithBookmarks";
inline const QString kInvalidTag = QStringLiteral("(invalid tag)");
inline const QString kNotFound = QStringLiteral("(not found)");
} // namespace XmlFile
