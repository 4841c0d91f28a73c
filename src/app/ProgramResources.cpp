#include "app/ProgramResources.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvani {

QIcon ProgramIcon() {
    // The picture is rendered once from the program's SVG, which is what the desktop installs;
    // Qt would need an extra plugin to draw the SVG itself.
    return QIcon(QStringLiteral(":/korvani/korvani.png"));
}

QTranslator* InstallChineseQtTexts(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace korvani
