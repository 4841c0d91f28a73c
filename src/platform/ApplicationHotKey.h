#pragma once

#include <vector>

#include "platform/GlobalHotKey.h"

namespace korvani {

// The hot key where the system offers no key grab: the key counts when it is pressed in any
// window of this program, also while a modal window is open (an application shortcut would be
// blocked there, and the same key must be able to close the modal window it opened).
class ApplicationHotKey final : public GlobalHotKey {
    Q_OBJECT

public:
    using GlobalHotKey::GlobalHotKey;

    bool Register(int qtKey) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> m_keys;
};

}  // namespace korvani
