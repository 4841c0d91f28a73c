#pragma once

// The scripted services a benchmark's main window runs with: no dialog ever waits, no sound plays,
// the clock is the real one.

#include <filesystem>

#include "app/AppContext.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SoundPlayer.h"

namespace korvani::bench {

struct BenchHost {
    ScriptedMessageBox messages;
    ScriptedInputBox inputs;
    SystemClock clock;
    RecordingSoundPlayer sound;

    AppContext Context(const std::filesystem::path& dir) {
        AppContext context;
        context.appDir = dir;
        context.workingDir = dir;
        context.messageBox = &messages;
        context.inputBox = &inputs;
        context.clock = &clock;
        context.sound = &sound;
        context.exitProgram = [](int) {};
        return context;
    }
};

}  // namespace korvani::bench
