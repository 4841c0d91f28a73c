/*
 * Converts through QFile's encodeName and decodeName, which use the byte form Qt gives file names.
 */
#include <QFile>

#include "platform/QtPath.h"

namespace korvani {

std::filesystem::path PathFromQString(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString QStringFromPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

}  // namespace korvani
