#pragma once

#include <QColor>
#include <QString>
#include <deque>
#include <functional>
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

// The font dialog of the appearance commands. It opens preset with the font, size and colour of
// what it is used for, so changing the size alone keeps the colour.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    // The confirmed choice, or nothing when the operator cancels.
    virtual std::optional<FontChoice> Choose(const FontChoice& initial) = 0;
};

// The real dialog: Qt's font selection with a colour row below it, OK and Cancel; application
// modal, owned by no window.
class QtFontDialog final : public FontDialog {
public:
    std::optional<FontChoice> Choose(const FontChoice& initial) override;
};

// Answers from a queue; with the queue empty it cancels. Keeps what each call was preset with.
// An answer may be made from the preset, as an operator who changes one thing only.
class ScriptedFontDialog final : public FontDialog {
public:
    using Edit = std::function<std::optional<FontChoice>(const FontChoice& preset)>;
    void PushAnswer(std::optional<FontChoice> answer) {
        m_answers.push_back([answer = std::move(answer)](const FontChoice&) { return answer; });
    }
    void PushEdit(Edit edit) { m_answers.push_back(std::move(edit)); }
    std::optional<FontChoice> Choose(const FontChoice& initial) override;

    int calls = 0;
    std::vector<FontChoice> presets;

private:
    std::deque<Edit> m_answers;
};

}  // namespace korvani
