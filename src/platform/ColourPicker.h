#pragma once

#include <QColor>
#include <deque>
#include <optional>

namespace korvani {

// Picks one colour.
class ColourPicker {
public:
    virtual ~ColourPicker() = default;
    // The picked colour, or nothing when the operator picks none.
    virtual std::optional<QColor> Pick(const QColor& current) = 0;
};

// The real picker (QColorDialog), application modal, owned by no window.
class QtColourPicker final : public ColourPicker {
public:
    std::optional<QColor> Pick(const QColor& current) override;
};

// Answers from a queue; with the queue empty it picks nothing. Counts the calls.
class ScriptedColourPicker final : public ColourPicker {
public:
    void PushAnswer(std::optional<QColor> answer) { m_answers.push_back(answer); }
    std::optional<QColor> Pick(const QColor& current) override;

    int calls = 0;

private:
    std::deque<std::optional<QColor>> m_answers;
};

}  // namespace korvani
