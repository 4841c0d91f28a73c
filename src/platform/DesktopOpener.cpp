/*
 * Turns the path into a file URL and passes back what openUrl() reports.
 */
#include "platform/DesktopOpener.h"
#include "platform/QtPath.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace korvani {

bool QtDesktopOpener::OpenFile(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QStringFromPath(file)));
}

}  // namespace korvani
