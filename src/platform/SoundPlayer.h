#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIo.h"

namespace korvani {

// MP3 playback: a file looped while entries roll, and a file played once. A missing file or a
// machine without a sound device is silent and never blocks or delays the caller.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void PlayLoop(const std::filesystem::path& file) = 0;
    virtual void StopLoop() = 0;
    virtual void PlayOnce(const std::filesystem::path& file) = 0;
};

// The system's player: Qt Multimedia on Linux, the Windows media control interface on Windows.
// The players are made at the first use, or earlier through Prepare(), so a draw never waits for
// the media framework to load.
class SystemSoundPlayer final : public SoundPlayer {
public:
    SystemSoundPlayer();
    ~SystemSoundPlayer() override;
    void Prepare();
    void PlayLoop(const std::filesystem::path& file) override;
    void StopLoop() override;
    void PlayOnce(const std::filesystem::path& file) override;

private:
    struct Channels;
    std::unique_ptr<Channels> m_channels;
};

// Records what was asked, for tests.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void PlayLoop(const std::filesystem::path& file) override {
        events.push_back("loop " + PathText(file.filename()));
        looping = true;
    }
    void StopLoop() override {
        events.push_back("stop");
        looping = false;
    }
    void PlayOnce(const std::filesystem::path& file) override {
        events.push_back("once " + PathText(file.filename()));
    }

    std::vector<std::string> events;
    bool looping = false;
};

}  // namespace korvani
