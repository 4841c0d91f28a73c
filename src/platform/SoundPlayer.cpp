/*
 * Plays sounds on two separate Qt Multimedia channels, so a looped file and a file played once can
 * sound together. Both kinds of playing go through Play, which makes the players when they are
 * needed.
 */
#include "platform/SoundPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "platform/FileIo.h"

namespace korvani {

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::Prepare() {
    for (Channel* channel : {&m_loop, &m_once}) {
        // A channel that has its player keeps it, so repeated calls make nothing new.
        if (channel->player) continue;
        channel->player = new QMediaPlayer(this);
        channel->output = new QAudioOutput(this);
        channel->player->setAudioOutput(channel->output);
    }
}

void QtSoundPlayer::Play(Channel& channel, const std::filesystem::path& file, bool loop) {
    Prepare();
    channel.player->stop();
    // The earlier sound is already stopped, so a missing file leaves the channel silent.
    if (!IsRegularFile(file)) return;
    channel.player->setLoops(loop ? QMediaPlayer::Infinite : 1);
    channel.player->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    channel.player->play();
}

void QtSoundPlayer::PlayLoop(const std::filesystem::path& file) {
    Play(m_loop, file, true);
}

void QtSoundPlayer::StopLoop() {
    if (m_loop.player) m_loop.player->stop();
}

void QtSoundPlayer::PlayOnce(const std::filesystem::path& file) {
    Play(m_once, file, false);
}

}  // namespace korvani
