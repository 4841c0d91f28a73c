#pragma once

#include <filesystem>
#include <functional>

#include "platform/LocalTime.h"

class QDialog;

namespace korvani {

class MessageBox;
class InputBox;
class Clock;
class SoundPlayer;
class FontDialog;
class FileChooser;
class ColourPicker;

// What the main window gets from outside: its folders and the host services. Tests pass a
// temporary folder, scripted dialogs, a manual clock and an exit that only records.
struct AppContext {
    std::filesystem::path appDir;      // the executable's folder: every data file lives here
    std::filesystem::path workingDir;  // the current directory, where cjini.txt is looked for
    MessageBox* messageBox = nullptr;
    InputBox* inputBox = nullptr;
    Clock* clock = nullptr;
    SoundPlayer* sound = nullptr;
    FontDialog* fontDialog = nullptr;
    FileChooser* fileChooser = nullptr;
    ColourPicker* colourPicker = nullptr;
    // The local date and time that names the archived results; the host's clock when unset.
    std::function<LocalDateTime()> localTime;
    // Runs a modal window of the program (the password window); unset, the window is exec'd.
    // Tests drive the window here instead of blocking.
    std::function<void(QDialog&)> runDialog;
    // Ends the program at once, running no close handler (the real one calls _Exit).
    std::function<void(int)> exitProgram;
};

}  // namespace korvani
