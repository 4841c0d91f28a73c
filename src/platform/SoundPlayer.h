#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QAudioOutput;
class QMediaPlayer;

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

// Qt Multimedia (GStreamer backend). The players are made at the first use, or earlier through
// Prepare(), so a draw never waits for the media framework to load.
class QtSoundPlayer final : public QObject, public SoundPlayer {
    Q_OBJECT
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void Prepare();
    void PlayLoop(const std::filesystem::path& file) override;
    void StopLoop() override;
    void PlayOnce(const std::filesystem::path& file) override;

private:
    struct Channel {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
    };
    void Play(Channel& channel, const std::filesystem::path& file, bool loop);

    Channel m_loop;
    Channel m_once;
};

// Records what was asked, for tests.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void PlayLoop(const std::filesystem::path& file) override {
        events.push_back("loop " + file.filename().string());
        looping = true;
    }
    void StopLoop() override {
        events.push_back("stop");
        looping = false;
    }
    void PlayOnce(const std::filesystem::path& file) override {
        events.push_back("once " + file.filename().string());
    }

    std::vector<std::string> events;
    bool looping = false;
};

}  // namespace korvani
