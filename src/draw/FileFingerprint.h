#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace korvani {

// The SHA-256 of a file, taken on a thread of its own at idle priority, so that taking it costs
// the window's thread nothing. Whoever needs the hash before the thread is done takes it at once
// on its own thread instead of waiting on idle time, and the background thread stops.
class FileFingerprint {
public:
    // Starts hashing at once, unless `start` is false: then Start begins it later, or Get does all
    // the work.
    explicit FileFingerprint(std::filesystem::path path, bool start = true);

    // Starts the thread, once; copies share it. Nothing happens after Get.
    void Start();

    bool Ready() const;
    // The hash, nothing when the file cannot be read.
    std::optional<std::string> Get();

private:
    struct State;
    std::filesystem::path m_path;
    std::shared_ptr<State> m_state;
};

}  // namespace korvani
