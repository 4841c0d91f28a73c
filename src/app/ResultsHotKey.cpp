#include "app/ResultsHotKey.h"

#include "draw/Event.h"
#include "platform/GlobalHotKey.h"

namespace korvani {

ResultsHotKey::ResultsHotKey(const Event& event) : m_event(event) {}

ResultsHotKey::~ResultsHotKey() = default;

void ResultsHotKey::Register(QWidget* window) {
    m_hotKey = CreateGlobalHotKey(window);
    connect(m_hotKey.get(), &GlobalHotKey::Triggered, this, &ResultsHotKey::OnHotKey);
    m_id = m_hotKey->Register(Qt::Key_F1) ? GlobalHotKey::kF1Id : -1;
}

void ResultsHotKey::Release() {
    m_hotKey.reset();
    m_id = -1;
}

void ResultsHotKey::SetViewer(std::function<void()> open, std::function<bool()> isOpen,
                              std::function<void()> close) {
    m_open = std::move(open);
    m_isOpen = std::move(isOpen);
    m_close = std::move(close);
}

void ResultsHotKey::OnHotKey(int id) {
    if (id != m_id) return;
    // The viewer would cover the stage while the auto-stop draws behind it: F1 waits for the stop.
    if (m_event.DrawRunning()) {
        Q_EMIT Handled(false);
        return;
    }
    // The viewer is modal: a second F1 arrives inside the first call's open(), finds the viewer
    // open, does not open it again, and closes it; the first call then finds it closed.
    const auto viewerOpen = [this] { return m_isOpen && m_isOpen(); };
    if (m_toggle == 0) {
        if (!viewerOpen() && m_open) m_open();
        m_toggle = 1;
    }
    if (m_toggle == 1) {
        if (viewerOpen() && m_close) m_close();
        m_toggle = 0;
    }
    Q_EMIT Handled(viewerOpen());
}

}  // namespace korvani
