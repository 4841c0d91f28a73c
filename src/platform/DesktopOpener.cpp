#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace korvani {

bool QtDesktopOpener::OpenFile(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
}

}  // namespace korvani
