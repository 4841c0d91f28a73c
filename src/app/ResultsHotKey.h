#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace korvani {

class Event;
class GlobalHotKey;

// F1 for the whole desktop: it opens the results viewer, and a second F1 closes it.
class ResultsHotKey final : public QObject {
    Q_OBJECT
public:
    explicit ResultsHotKey(const Event& event);
    ~ResultsHotKey() override;

    // Takes F1 for `window`; a key another program holds stays silent.
    void Register(QWidget* window);
    // Lets go of F1, so that a new copy of the program can take it.
    void Release();
    int Id() const { return m_id; }

    // What F1 opens and closes; `open` runs modally and returns when the viewer closes.
    void SetViewer(std::function<void()> open, std::function<bool()> isOpen, std::function<void()> close);
    // The feedback of the hot key `id`.
    void OnHotKey(int id);

Q_SIGNALS:
    // Emitted at the end of every F1 handling with the viewer's new state.
    void Handled(bool viewerOpen);

private:
    const Event& m_event;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    int m_id = -1;
    int m_toggle = 0;
    std::function<void()> m_open;
    std::function<bool()> m_isOpen;
    std::function<void()> m_close;
};

}  // namespace korvani
