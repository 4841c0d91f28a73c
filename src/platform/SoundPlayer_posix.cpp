/*
 * Plays sounds through Qt Multimedia on two independent channels, so stopping the loop leaves the
 * other sound alone. Each player and its output are made together, on Prepare or on the first
 * sound for that channel.
 */
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "platform/FileIo.h"
#include "platform/SoundPlayer.h"

namespace korvani {

// Qt Multimedia (the GStreamer backend): one player for the loop, one for the sound played once.
struct SystemSoundPlayer::Channels {
    struct Channel {
        std::unique_ptr<QMediaPlayer> player;
        std::unique_ptr<QAudioOutput> output;
    };
    Channel loop;
    Channel once;

    void Play(Channel& channel, const std::filesystem::path& file, bool looped) {
        Make(channel);
        // Stopped before the file is checked, so asking for a missing file still ends the
        // channel's earlier sound.
        channel.player->stop();
        if (!IsRegularFile(file)) return;
        channel.player->setLoops(looped ? QMediaPlayer::Infinite : 1);
        channel.player->setSource(QUrl::fromLocalFile(QString::fromStdString(PathText(file))));
        channel.player->play();
    }

    static void Make(Channel& channel) {
        if (channel.player) return;
        channel.player = std::make_unique<QMediaPlayer>();
        channel.output = std::make_unique<QAudioOutput>();
        channel.player->setAudioOutput(channel.output.get());
    }
};

SystemSoundPlayer::SystemSoundPlayer() : m_channels(std::make_unique<Channels>()) {}

// Members are destroyed in reverse order of declaration, so without these resets each output would
// go first, while its player still used it.
SystemSoundPlayer::~SystemSoundPlayer() {
    // The players go before their outputs.
    m_channels->loop.player.reset();
    m_channels->once.player.reset();
}

void SystemSoundPlayer::Prepare() {
    Channels::Make(m_channels->loop);
    Channels::Make(m_channels->once);
}

void SystemSoundPlayer::PlayLoop(const std::filesystem::path& file) {
    m_channels->Play(m_channels->loop, file, true);
}

void SystemSoundPlayer::StopLoop() {
    // Before the first loop or Prepare there is no player, and nothing to stop.
    if (m_channels->loop.player) m_channels->loop.player->stop();
}

void SystemSoundPlayer::PlayOnce(const std::filesystem::path& file) {
    m_channels->Play(m_channels->once, file, false);
}

}  // namespace korvani
