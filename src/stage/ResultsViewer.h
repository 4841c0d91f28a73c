#pragma once

#include <QDialog>
#include <QFont>
#include <string>

#include "config/SettingsModel.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace korvani {

class ColourPicker;
class FontDialog;
class IniFile;
class InputBox;
class PrintDialog;
class ResultsText;

struct ResultsViewerServices {
    IniFile* config = nullptr;
    FontDialog* fontDialog = nullptr;
    ColourPicker* colourPicker = nullptr;
    InputBox* inputBox = nullptr;
    PrintDialog* printDialog = nullptr;
};

// The winners on the stage: a borderless modal window over the main window with a large title and
// the results log text below it, rolling up one line every half second until the last line shows.
// Its pop-up menu (a right press on the title or the text) prints the list and changes the title,
// fonts, colours and alignment, each stored at once; a double click anywhere closes it. The text is
// a snapshot of the results log taken when the viewer opens.
class ResultsViewer : public QDialog {
    Q_OBJECT
public:
    // `mainGeometry`: the main window's place and size, which the viewer covers exactly.
    // `auditLine`: the audit record's check code as the viewer's bottom line and the printout's
    // second line shows it ("审计校验码：3fa2 91c0 7be1"); nothing when empty.
    ResultsViewer(const ResultsViewerServices& services, const QString& mainTitle, std::string resultsText,
                  const QRect& mainGeometry, QWidget* owner, const QString& auditLine = QString());
    ~ResultsViewer() override;

    // The pop-up menu's item with this text, or nullptr.
    QAction* MenuItem(const QString& text) const;
    QMenu* Menu() const { return m_menu; }
    bool IsTicked(const QString& text) const;

    // One tick of the scroll timer: the text moves up by one line unless its last line shows.
    void ScrollOneLine();
    bool LastLineVisible() const;
    // Closes the viewer (double click, "关闭", F1). Nothing is saved.
    void CloseViewer();
    bool IsClosed() const { return m_closed; }

    // The pop-up menu's commands.
    void PrintResults();
    void ChangeTextFont();
    void ChangeTitleFont();
    void ChangeBackground();
    void ChangeTitle();
    void SetAlignment(TextAlign align);

    // The design font heights in pixels for a viewer of this height: they grow and shrink with the
    // window as the stage's fonts do (design window 760 pixels high).
    static int ScaledDesignPixels(int designPixels, int windowHeight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void CreateControls(const QRect& mainGeometry);
    void CreateMenu();
    void ApplyStoredSettings(const QString& mainTitle);
    void ApplyAlignment(TextAlign align);
    void ShowBackground(const QColor& colour);
    void ShowTextColour(const QColor& colour);
    void ShowTitleColour(const QColor& colour);
    int PointsOf(const QFont& font) const;
    void ChangeFont(bool title);

    ResultsViewerServices m_services;
    std::string m_resultsText;
    QString m_auditLine;
    bool m_closed = false;

    QLabel* m_title = nullptr;
    QLabel* m_separator = nullptr;
    QLabel* m_audit = nullptr;
    ResultsText* m_text = nullptr;
    QTimer* m_scrollTimer = nullptr;
    QMenu* m_menu = nullptr;
    QColor m_background{255, 0, 0};
    QColor m_textColour{255, 255, 0};
    QColor m_titleColour{255, 255, 0};
};

}  // namespace korvani
