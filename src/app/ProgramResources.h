#pragma once

#include <QIcon>

class QCoreApplication;
class QTranslator;

namespace korvani {

// The program's own icon, for every window.
QIcon ProgramIcon();

// Qt's own Simplified Chinese texts for its standard dialogs and buttons (font, colour, file and
// print dialogs, message box buttons). Returns the installed translator (owned by `app`), or null
// when the texts are not installed on this machine: the dialogs then stay in English.
QTranslator* InstallChineseQtTexts(QCoreApplication& app);

}  // namespace korvani
