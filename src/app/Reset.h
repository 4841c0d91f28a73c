#pragma once

#include <functional>

namespace korvani {

class MainWindow;

// Starts a new copy of the program; returns whether it started.
using ProgramStarter = std::function<bool()>;

// The program's own executable (QCoreApplication::applicationFilePath()), started on its own in
// the current directory, so it finds the same title file.
bool StartOwnExecutable();

// "软件初始化" of the stage menu: asks, refuses while a draw rolls, makes the installation fresh
// for a new event (ResetInstallation), says so, releases the F1 hot key, starts a new copy of the
// program with `startProgram` and ends this one at once.
void ResetToDefaults(MainWindow& window, const ProgramStarter& startProgram);

// Hooks ResetToDefaults to its menu item.
void InstallResetToDefaults(MainWindow& window, ProgramStarter startProgram);

}  // namespace korvani
