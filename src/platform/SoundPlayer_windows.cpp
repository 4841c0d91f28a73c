#include <windows.h>
// mmsystem.h needs the declarations of windows.h first.
#include <mmsystem.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/FileIo.h"
#include "platform/SoundPlayer.h"

namespace korvani {

// The media control interface of Windows, which plays MP3 and WAV alike (type mpegvideo) and loops
// with "repeat". Opening a file can take a noticeable time while the system loads its decoders,
// so one thread of the player's own sends every command, in order, and the caller never waits.
struct SystemSoundPlayer::Channels {
    Channels() : worker([this] { Run(); }) {}

    ~Channels() {
        {
            std::lock_guard lock(mutex);
            commands.push_back({Command::Kind::Quit, {}});
        }
        wake.notify_one();
        worker.join();
    }

    struct Command {
        enum class Kind { PlayLoop, StopLoop, PlayOnce, Quit } kind;
        std::filesystem::path file;
    };

    void Post(Command command) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        wake.notify_one();
    }

    static void Send(const std::wstring& command) { ::mciSendStringW(command.c_str(), nullptr, 0, nullptr); }

    static void Open(const wchar_t* alias, const std::filesystem::path& file) {
        Send(std::wstring(L"close ") + alias);
        if (!IsRegularFile(file)) return;
        // A path on Windows cannot hold a double quote, so quoting it is enough.
        Send(L"open \"" + file.native() + L"\" type mpegvideo alias " + alias);
    }

    void Run() {
        for (;;) {
            Command command;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !commands.empty(); });
                command = std::move(commands.front());
                commands.pop_front();
            }
            switch (command.kind) {
                case Command::Kind::PlayLoop:
                    Open(L"korvani_loop", command.file);
                    Send(L"play korvani_loop repeat");
                    break;
                case Command::Kind::StopLoop:
                    Send(L"close korvani_loop");
                    break;
                case Command::Kind::PlayOnce:
                    Open(L"korvani_once", command.file);
                    Send(L"play korvani_once");
                    break;
                case Command::Kind::Quit:
                    Send(L"close all");
                    return;
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Command> commands;
    std::thread worker;  // last: it starts once the queue exists
};

SystemSoundPlayer::SystemSoundPlayer() : m_channels(std::make_unique<Channels>()) {}
SystemSoundPlayer::~SystemSoundPlayer() = default;

void SystemSoundPlayer::Prepare() {}

void SystemSoundPlayer::PlayLoop(const std::filesystem::path& file) {
    m_channels->Post({Channels::Command::Kind::PlayLoop, file});
}

void SystemSoundPlayer::StopLoop() {
    m_channels->Post({Channels::Command::Kind::StopLoop, {}});
}

void SystemSoundPlayer::PlayOnce(const std::filesystem::path& file) {
    m_channels->Post({Channels::Command::Kind::PlayOnce, file});
}

}  // namespace korvani
