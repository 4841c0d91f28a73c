#pragma once

#include <functional>

class QDialog;

namespace korvani {

struct AppContext;

// Runs one of the program's own modal windows: through the context's runDialog where a test drives
// it, else application modal until it closes. `shown` is told once the real window is up and takes
// input.
void RunModalDialog(const AppContext& context, QDialog& dialog, const std::function<void()>& shown);

}  // namespace korvani
