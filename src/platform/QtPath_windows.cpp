/*
 * Converts through wide strings, the native form of paths on Windows.
 */
#include "platform/QtPath.h"

namespace korvani {

std::filesystem::path PathFromQString(const QString& name) {
    return std::filesystem::path(name.toStdWString());
}

QString QStringFromPath(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

}  // namespace korvani
