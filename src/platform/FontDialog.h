#pragma once

#include <QColor>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace korvani {

// What the font dialog gives back: a font in points with its effects, and a text colour.
struct FontChoice {
    QString family;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor colour{0, 0, 0};
};

// The font dialog of the appearance commands. It opens with the choice of its previous use, not
// with the font of what it is used for.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    // The confirmed choice, or nothing when the operator cancels.
    virtual std::optional<FontChoice> Choose() = 0;
    // Makes `current` the choice the next Choose opens with (the results viewer opens it on the
    // font and colour in use).
    virtual void Preset(const FontChoice& /*current*/) {}
};

// The real dialog: Qt's font selection with a colour row below it, OK and Cancel; application
// modal, owned by no window.
class QtFontDialog final : public FontDialog {
public:
    QtFontDialog();
    std::optional<FontChoice> Choose() override;
    void Preset(const FontChoice& current) override { m_previous = current; }

private:
    FontChoice m_previous;
};

// Answers from a queue; with the queue empty it cancels. Counts the calls.
class ScriptedFontDialog final : public FontDialog {
public:
    void PushAnswer(std::optional<FontChoice> answer) { m_answers.push_back(std::move(answer)); }
    std::optional<FontChoice> Choose() override;
    void Preset(const FontChoice& current) override { presets.push_back(current); }

    int calls = 0;
    std::vector<FontChoice> presets;

private:
    std::deque<std::optional<FontChoice>> m_answers;
};

}  // namespace korvani
