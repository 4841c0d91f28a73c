#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace korvani {

// Where and how to save a text: the file's full name and whether to write UTF-8 instead of GBK.
struct SaveAsChoice {
    QString file;
    bool utf8 = false;
};

// The "save as" dialog of the program's own text windows. Tests answer with ScriptedSaveAsDialog.
class SaveAsDialog {
public:
    virtual ~SaveAsDialog() = default;
    // `suggested`: the full name offered first. Nothing when the operator cancels.
    virtual std::optional<SaveAsChoice> Choose(QWidget* parent, const QString& suggested) = 0;
};

// The real dialog: two file types, GBK text (the default, as every other file of the program) and
// UTF-8 text; the chosen type decides the encoding.
class QtSaveAsDialog final : public SaveAsDialog {
public:
    std::optional<SaveAsChoice> Choose(QWidget* parent, const QString& suggested) override;
};

// Answers from a queue; with the queue empty it cancels. Records every suggested name.
class ScriptedSaveAsDialog final : public SaveAsDialog {
public:
    void PushAnswer(std::optional<SaveAsChoice> answer) { m_answers.push_back(std::move(answer)); }
    std::optional<SaveAsChoice> Choose(QWidget* parent, const QString& suggested) override;

    std::vector<QString> suggestions;

private:
    std::deque<std::optional<SaveAsChoice>> m_answers;
};

}  // namespace korvani
