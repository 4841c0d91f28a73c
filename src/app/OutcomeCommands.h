#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

class ChoiceBox;
class DesktopOpener;
class MainWindow;
class NonWinnerWindow;
class PrintDialog;
class ResultsViewer;
class SaveAsDialog;
struct DrawMessage;

// Host services of the outcome commands that the main window does not carry itself.
struct OutcomeServices {
    PrintDialog* printDialog = nullptr;
    DesktopOpener* desktopOpener = nullptr;
    SaveAsDialog* saveAsDialog = nullptr;
    // Offers the winners a forfeit's text could mean.
    ChoiceBox* choiceBox = nullptr;
};

// The four commands of the stage's pop-up menu that act on the outcome of the draws, wired into
// the main window's menu hooks, plus F1: "当前某中奖人放弃" (Forfeit), "查看未中奖名单"
// (ShowNonWinners), "导出中奖结果" (ExportResults) and "查看中奖结果" (ViewResults).
class OutcomeCommands final : public QObject {
    Q_OBJECT
public:
    OutcomeCommands(MainWindow& window, OutcomeServices services);
    ~OutcomeCommands() override;

    void Forfeit();
    void ShowNonWinners();
    void ExportResults();
    // Opens the results viewer modally; returns when it closes. Does nothing while it is open.
    void ViewResults();

    // The viewer while it is open, else nullptr.
    ResultsViewer* Viewer() const { return m_viewer; }
    // The latest non-winner window while it exists, else nullptr.
    NonWinnerWindow* NonWinners() const;

Q_SIGNALS:
    // The results viewer is up and takes input.
    void DialogShown(const QString& title);

private:
    void Show(const DrawMessage& message);
    void Show(std::string_view utf8);
    // Which text the forfeit records, once the operator has confirmed it: the winner the typed text
    // names (the whole entry), or the text as typed. Nothing when the operator draws back.
    std::optional<std::string> ConfirmForfeit(const std::string& tierGbk, const QString& typed,
                                              const std::string& typedGbk);

    MainWindow& m_window;
    OutcomeServices m_services;
    ResultsViewer* m_viewer = nullptr;
    QPointer<NonWinnerWindow> m_nonWinners;
};

}  // namespace korvani
