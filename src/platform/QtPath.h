#pragma once

#include <QString>
#include <filesystem>

namespace korvani {

// A file name as Qt holds it and as the file functions take it, without losing a character on
// either host: Linux names are the locale's bytes, Windows names are UTF-16.
std::filesystem::path PathFromQString(const QString& name);
QString QStringFromPath(const std::filesystem::path& path);

}  // namespace korvani
