#pragma once

#include <QObject>
#include <memory>

class QWidget;

namespace korvani {

// A key that reaches this program whichever window has the keyboard focus. Triggered arrives
// from the event loop (never inside the key delivery itself), so a handler may open a modal window.
class GlobalHotKey : public QObject {
    Q_OBJECT

public:
    // Triggered carries the Qt::Key a key was registered with; this is F1's.
    static constexpr int kF1Id = Qt::Key_F1;

    using QObject::QObject;

    // Registers `qtKey` (a Qt::Key, no modifiers). Returns false when the key cannot be had,
    // for instance because another program holds it; the key then does nothing here.
    virtual bool Register(int qtKey) = 0;

Q_SIGNALS:
    // `id` is the identifier of the pressed key: the Qt::Key it was registered with.
    void Triggered(int id);
};

// Picks the implementation for this platform: a key grab on the X server when the program runs
// on X11, otherwise the key pressed in any window of this program. `window` is the main window.
std::unique_ptr<GlobalHotKey> CreateGlobalHotKey(QWidget* window);

}  // namespace korvani
