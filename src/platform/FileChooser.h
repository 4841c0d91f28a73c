#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace korvani {

// The file-open dialog of the settings panel. Windows ask through this interface so a test answers
// with ScriptedFileChooser and never blocks on a real dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The full name of the chosen file, or nothing when the operator cancels. `filter` is a Qt
    // name filter such as "图形文件(*.jpg)".
    virtual std::optional<QString> ChooseFileToOpen(const QString& filter) = 0;
    // The full name to save under, starting at `suggested`, or nothing when the operator cancels.
    virtual std::optional<QString> ChooseFileToSave(const QString& filter, const QString& suggested) = 0;
};

// The real dialog, modal over `parent` (or over no window).
class QtFileChooser final : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QString> ChooseFileToOpen(const QString& filter) override;
    std::optional<QString> ChooseFileToSave(const QString& filter, const QString& suggested) override;

private:
    QWidget* m_parent;
};

// Answers from a queue; with the queue empty it answers Cancel. Records every filter asked with.
class ScriptedFileChooser final : public FileChooser {
public:
    void PushAnswer(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    std::optional<QString> ChooseFileToOpen(const QString& filter) override;
    // Saving answers from the same queue.
    std::optional<QString> ChooseFileToSave(const QString& filter, const QString& suggested) override;

    std::vector<QString> filters;

private:
    std::deque<std::optional<QString>> m_answers;
};

}  // namespace korvani
