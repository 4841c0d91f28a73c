/*
 * Hashes a file on a detached idle-priority thread, or on the caller's thread when the result is
 * wanted sooner. Both sides meet in one shared State: the mutex guards done and sha256, and the
 * atomic flags stop the worker and keep it from starting twice.
 */
#include "draw/FileFingerprint.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "draw/Sha256.h"
#include "platform/ThreadPriority.h"

namespace korvani {

struct FileFingerprint::State {
    std::mutex mutex;
    bool done = false;
    std::optional<std::string> sha256;
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
};

FileFingerprint::FileFingerprint(std::filesystem::path path, bool start)
    : m_path(std::move(path)), m_state(std::make_shared<State>()) {
    if (start) Start();
}

void FileFingerprint::Start() {
    if (m_state->started.exchange(true) || m_state->cancel.load()) return;
    // The thread owns its share of the state, so it may outlive this object (and the window that
    // holds it) without waiting anyone's close.
    std::thread([state = m_state, path = m_path] {
        LowerThisThreadToIdlePriority();
        std::optional<std::string> sha256 = FileSha256Hex(path, &state->cancel);
        // Passing this check means the hash was not cancelled while it ran, so a partial result is
        // not stored.
        if (state->cancel.load()) return;
        std::lock_guard lock(state->mutex);
        state->sha256 = std::move(sha256);
        state->done = true;
    }).detach();
}

bool FileFingerprint::Ready() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

std::optional<std::string> FileFingerprint::Get() {
    {
        std::lock_guard lock(m_state->mutex);
        // An unreadable file also sets done, so the failure is remembered and not retried.
        if (m_state->done) return m_state->sha256;
    }
    m_state->cancel.store(true);
    // Hashed without holding the mutex, so Ready does not block meanwhile.
    std::optional<std::string> sha256 = FileSha256Hex(m_path);
    std::lock_guard lock(m_state->mutex);
    m_state->sha256 = sha256;
    m_state->done = true;
    return sha256;
}

}  // namespace korvani
