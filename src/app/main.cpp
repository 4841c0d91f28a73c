#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/OperatorConsole.h"
#include "app/OutcomeCommands.h"
#include "app/ProgramResources.h"
#include "app/Reset.h"
#include "app/StageScreens.h"
#include "platform/Clock.h"
#include "platform/ColourPicker.h"
#include "platform/DesktopOpener.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FontDialog.h"
#include "platform/PrintDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPath.h"
#include "platform/SaveAsDialog.h"
#include "platform/SoundPlayer.h"
#include "stage/StageMenu.h"

namespace {

// One event line on standard error, at once; line breaks inside it are written as \n.
void LogEvent(QString line) {
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    std::fprintf(stderr, "korvani: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path programFolder = korvani::ProgramFolder(argv[0]);
    const std::vector<std::string> words = korvani::ProgramArguments(argc, argv);
    std::vector<const char*> wordPointers;
    for (const std::string& word : words) wordPointers.push_back(word.c_str());
    // The commands, and any mistake on the command line, are settled without a window (or a display).
    if (const std::optional<int> code = korvani::RunCommandLine(
            static_cast<int>(wordPointers.size()), wordPointers.data(), std::cout, std::cerr, programFolder))
        return *code;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvani"));
    QApplication::setWindowIcon(korvani::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("korvani"));
    korvani::InstallChineseQtTexts(app);

    korvani::QtMessageBox messageBox;
    korvani::QtInputBox inputBox;
    korvani::SystemClock clock;
    korvani::SystemSoundPlayer sound;
    korvani::QtFontDialog fontDialog;
    korvani::QtFileChooser fileChooser;
    korvani::QtColourPicker colourPicker;

    korvani::AppContext context;
    context.appDir = programFolder;
    context.workingDir = korvani::PathFromQString(QDir::currentPath());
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
    korvani::QtChoiceBox choiceBox;
    korvani::OutcomeCommands outcome(window, {&printDialog, &desktopOpener, &saveAsDialog, &choiceBox});
    korvani::InstallResetToDefaults(window, korvani::StartOwnExecutable);
    // Every command of the menu is wired by now; an item left without one would do nothing.
    if (const QStringList unwired = window.Menu().ItemsWithoutHandler(); !unwired.isEmpty())
        qWarning("korvani: menu items without a command: %s",
                 qUtf8Printable(unwired.join(QStringLiteral(", "))));
    // KORVANI_LOG_EVENTS=1 reports on standard error what the program has just done, one line each,
    // for the end-to-end tests and the start-up benchmark to wait on. Scripts match these lines:
    //   korvani: stage shown with N participants          the stage is up, every start-up box answered
    //   korvani: hot key F1 handled (viewer open|closed)  an F1 has been handled
    //   korvani: menu shown                               the pop-up menu is open
    //   korvani: tier list shown                          the tier chooser's list is open
    //   korvani: tier chosen TIER                         a tier has been chosen and taken
    //   korvani: draw rolling                             Start has set the entries rolling
    //   korvani: draw saved N winners                     a draw took N winners, on disk too
    //   korvani: draw not saved N winners                 a draw took N winners the disk has not taken
    //   korvani: winners page P/N at S px: A | B | ...      the winners on the stage, page P of N,
    //                                                      S pixels high, the entries it shows
    //   korvani: celebration over                         a draw's fireworks have ended
    //   korvani: message TEXT                             a message box says TEXT (line breaks as \n)
    //   korvani: dialog shown TITLE                       a box or window of the program is up
    //   korvani: settings panel shown                     the settings panel has opened
    //   korvani: import done N entries                    a new list gives the draw N participants
    //   korvani: stage placed on SCREEN at X,Y WxH        the stage's screen and the stage window's place
    //   korvani: console shown on SCREEN                  the operator's console is up on that screen
    //   korvani: console hidden                           one screen is left: the stage is alone again
    // A box's "message" line comes just before its "dialog shown" line. Without the variable nothing
    // is printed.
    const bool logEvents = qEnvironmentVariableIntValue("KORVANI_LOG_EVENTS") == 1;
    if (logEvents) {
        using korvani::MainWindow;
        QObject::connect(&window, &MainWindow::HotKeyHandled, &window, [](bool open) {
            LogEvent(QStringLiteral("hot key F1 handled (viewer %1)")
                         .arg(QLatin1String(open ? "open" : "closed")));
        });
        QObject::connect(&window, &MainWindow::MenuShown, &window,
                         [] { LogEvent(QStringLiteral("menu shown")); });
        QObject::connect(&window, &MainWindow::TierListShown, &window,
                         [] { LogEvent(QStringLiteral("tier list shown")); });
        QObject::connect(&window, &MainWindow::TierChosen, &window,
                         [](const QString& tier) { LogEvent(QStringLiteral("tier chosen ") + tier); });
        QObject::connect(&window, &MainWindow::DrawRolling, &window,
                         [] { LogEvent(QStringLiteral("draw rolling")); });
        QObject::connect(&window, &MainWindow::DrawBooked, &window, [](int winners, bool saved) {
            LogEvent(QStringLiteral("draw %1saved %2 winners")
                         .arg(QLatin1String(saved ? "" : "not "))
                         .arg(winners));
        });
        QObject::connect(&window, &MainWindow::WinnersPageShown, &window,
                         [](int page, int pages, int pixels, const QStringList& entries) {
                             LogEvent(QStringLiteral("winners page %1/%2 at %3 px: %4")
                                          .arg(page + 1)
                                          .arg(pages)
                                          .arg(pixels)
                                          .arg(entries.join(QStringLiteral(" | "))));
                         });
        QObject::connect(&window, &MainWindow::CelebrationOver, &window,
                         [] { LogEvent(QStringLiteral("celebration over")); });
        const auto dialogShown = [](const QString& title) {
            LogEvent(QStringLiteral("dialog shown ") + title);
        };
        QObject::connect(&window, &MainWindow::DialogShown, &window, dialogShown);
        QObject::connect(&outcome, &korvani::OutcomeCommands::DialogShown, &window, dialogShown);
        messageBox.SetShownHook([dialogShown](const QString& caption, const QString& text) {
            LogEvent(QStringLiteral("message ") + text);
            dialogShown(caption);
        });
        inputBox.SetShownHook(
            [dialogShown](const QString& caption, const QString&) { dialogShown(caption); });
        choiceBox.SetShownHook(
            [dialogShown](const QString& caption, const QString&) { dialogShown(caption); });
        QObject::connect(&window, &MainWindow::SettingsPanelShown, &window,
                         [] { LogEvent(QStringLiteral("settings panel shown")); });
        QObject::connect(&window, &MainWindow::ListImported, &window, [](qsizetype entries) {
            LogEvent(QStringLiteral("import done %1 entries").arg(entries));
        });
        korvani::StageScreens& screens = window.Screens();
        QObject::connect(&screens, &korvani::StageScreens::StagePlaced, &window,
                         [](const QString& screen, const QRect& place) {
                             LogEvent(QStringLiteral("stage placed on %1 at %2,%3 %4x%5")
                                          .arg(screen)
                                          .arg(place.x())
                                          .arg(place.y())
                                          .arg(place.width())
                                          .arg(place.height()));
                         });
        QObject::connect(&screens, &korvani::StageScreens::ConsoleShown, &window, [](const QString& screen) {
            LogEvent(QStringLiteral("console shown on ") + screen);
        });
        QObject::connect(&screens, &korvani::StageScreens::ConsoleHidden, &window,
                         [] { LogEvent(QStringLiteral("console hidden")); });
    }
    if (!window.RunStartUp()) return 0;
    window.show();
    window.activateWindow();
    // With a second screen the stage is the audience's and the operator works from a console.
    window.Screens().Start([&window] { return std::make_unique<korvani::OperatorConsole>(window); });
    // Load the media framework once the stage shows, so the first draw does not wait for it.
    QTimer::singleShot(0, &window, [&sound, &window, logEvents] {
        if (logEvents)
            LogEvent(QStringLiteral("stage shown with %1 participants").arg(window.Pool().Count()));
        sound.Prepare();
    });
    return QApplication::exec();
}
