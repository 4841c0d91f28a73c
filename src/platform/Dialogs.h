#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;

namespace korvani {

// A modal message box. Windows ask through this interface so a test answers with
// ScriptedMessageBox and never blocks on a real box.
class MessageBox {
public:
    // Told with the caption and the text (an input box's prompt) once a real box is on the screen and
    // takes input; what the box does never depends on it.
    using ShownHook = std::function<void(const QString& caption, const QString& text)>;

    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Icon { None, Information, Question, Warning };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageBox() = default;
    // Blocks until the operator answers. Closing the box counts as Cancel (OkCancel),
    // No (YesNo) or Ok (Ok).
    virtual Answer Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                        Answer defaultButton) = 0;
};

// The real box: application modal, owned by no window, the caption as its title.
class QtMessageBox final : public MessageBox {
public:
    void SetShownHook(ShownHook hook) { m_shown = std::move(hook); }
    Answer Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                Answer defaultButton) override;

private:
    ShownHook m_shown;
};

// Answers from a queue; with the queue empty it answers the default button, as Enter would.
// Records every call.
class ScriptedMessageBox final : public MessageBox {
public:
    struct Call {
        QString text;
        QString caption;
        Buttons buttons;
        Icon icon;
        Answer defaultButton;
    };

    void PushAnswer(Answer answer) { m_answers.push_back(answer); }
    Answer Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                Answer defaultButton) override;

    std::vector<Call> calls;

private:
    std::deque<Answer> m_answers;
};

// Hides what is typed into `edit` behind '*'.
void ShowTypedCharactersAsStars(QLineEdit* edit);

// A modal box asking for one line of text.
class InputBox {
public:
    virtual ~InputBox() = default;
    // The entered text, or nothing when the operator cancels. `masked` hides the typed
    // characters behind '*'.
    virtual std::optional<QString> Ask(const QString& prompt, const QString& caption, const QString& initial,
                                       bool masked) = 0;
};

// The real box: a prompt, one edit line, OK and Cancel; application modal, owned by no window.
class QtInputBox final : public InputBox {
public:
    void SetShownHook(MessageBox::ShownHook hook) { m_shown = std::move(hook); }
    std::optional<QString> Ask(const QString& prompt, const QString& caption, const QString& initial,
                               bool masked) override;

private:
    MessageBox::ShownHook m_shown;
};

// Answers from a queue; with the queue empty it answers the initial text, as Enter would.
// Records every call.
class ScriptedInputBox final : public InputBox {
public:
    struct Call {
        QString prompt;
        QString caption;
        QString initial;
        bool masked;
    };

    void PushAnswer(std::optional<QString> answer) { m_answers.push_back(std::move(answer)); }
    std::optional<QString> Ask(const QString& prompt, const QString& caption, const QString& initial,
                               bool masked) override;

    std::vector<Call> calls;

private:
    std::deque<std::optional<QString>> m_answers;
};

// A modal box listing texts to choose one from.
class ChoiceBox {
public:
    virtual ~ChoiceBox() = default;
    // The 0-based index of the chosen text, or nothing when the operator cancels. `initial` is the
    // text chosen when the box opens.
    virtual std::optional<int> Choose(const QString& prompt, const QString& caption, const QStringList& items,
                                      int initial) = 0;
};

// The real box: a prompt, the texts as a list (a double click chooses), OK and Cancel; application
// modal, owned by no window.
class QtChoiceBox final : public ChoiceBox {
public:
    void SetShownHook(MessageBox::ShownHook hook) { m_shown = std::move(hook); }
    std::optional<int> Choose(const QString& prompt, const QString& caption, const QStringList& items,
                              int initial) override;

private:
    MessageBox::ShownHook m_shown;
};

// Answers from a queue; with the queue empty it answers `initial`, as Enter would. Records every
// call.
class ScriptedChoiceBox final : public ChoiceBox {
public:
    struct Call {
        QString prompt;
        QString caption;
        QStringList items;
        int initial;
    };

    void PushAnswer(std::optional<int> answer) { m_answers.push_back(answer); }
    std::optional<int> Choose(const QString& prompt, const QString& caption, const QStringList& items,
                              int initial) override;

    std::vector<Call> calls;

private:
    std::deque<std::optional<int>> m_answers;
};

}  // namespace korvani
