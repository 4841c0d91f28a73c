#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/OutcomeCommands.h"
#include "app/ProgramResources.h"
#include "app/Reset.h"
#include "platform/Clock.h"
#include "platform/ColourPicker.h"
#include "platform/DesktopOpener.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FontDialog.h"
#include "platform/PrintDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/SaveAsDialog.h"
#include "platform/SoundPlayer.h"
#include "stage/StageMenu.h"

int main(int argc, char** argv) {
    const std::filesystem::path programFolder = korvani::ProgramFolder(argv[0]);
    // The commands, and any mistake on the command line, are settled without a window (or a display).
    if (const std::optional<int> code =
            korvani::RunCommandLine(argc, argv, std::cout, std::cerr, programFolder))
        return *code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvani"));
    QApplication::setWindowIcon(korvani::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("korvani"));
    korvani::InstallChineseQtTexts(app);

    korvani::QtMessageBox messageBox;
    korvani::QtInputBox inputBox;
    korvani::SystemClock clock;
    korvani::QtSoundPlayer sound;
    korvani::QtFontDialog fontDialog;
    korvani::QtFileChooser fileChooser;
    korvani::QtColourPicker colourPicker;

    korvani::AppContext context;
    context.appDir = programFolder;
    context.workingDir = QDir::currentPath().toStdString();
    context.messageBox = &messageBox;
    context.inputBox = &inputBox;
    context.clock = &clock;
    context.sound = &sound;
    context.fontDialog = &fontDialog;
    context.fileChooser = &fileChooser;
    context.colourPicker = &colourPicker;
    // Ending the program is immediate: whatever must survive has been written before.
    context.exitProgram = [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };

    korvani::MainWindow window(context);
    korvani::QtPrintDialog printDialog;
    korvani::QtDesktopOpener desktopOpener;
    korvani::QtSaveAsDialog saveAsDialog;
    korvani::OutcomeCommands outcome(window, {&printDialog, &desktopOpener, &saveAsDialog});
    korvani::InstallResetToDefaults(window, korvani::StartOwnExecutable);
    // Every command of the menu is wired by now; an item left without one would do nothing.
    if (const QStringList unwired = window.Menu().ItemsWithoutHandler(); !unwired.isEmpty())
        qWarning("korvani: menu items without a command: %s",
                 qUtf8Printable(unwired.join(QStringLiteral(", "))));
    // KORVANI_LOG_EVENTS=1 reports on standard error when the stage is up and every hot-key
    // handling, for end-to-end checks and the start-up benchmark.
    const bool logEvents = qEnvironmentVariableIntValue("KORVANI_LOG_EVENTS") == 1;
    if (logEvents) {
        QObject::connect(&window, &korvani::MainWindow::HotKeyHandled, &window, [](bool open) {
            std::fprintf(stderr, "korvani: hot key F1 handled (viewer %s)\n", open ? "open" : "closed");
            std::fflush(stderr);
        });
    }
    if (!window.RunStartUp()) return 0;
    window.show();
    window.activateWindow();
    // Load the media framework once the stage shows, so the first draw does not wait for it.
    QTimer::singleShot(0, &window, [&sound, &window, logEvents] {
        if (logEvents) {
            std::fprintf(stderr, "korvani: stage shown with %zu participants\n", window.Pool().Count());
            std::fflush(stderr);
        }
        sound.Prepare();
    });
    return QApplication::exec();
}
