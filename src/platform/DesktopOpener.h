#pragma once

#include <filesystem>
#include <vector>

namespace korvani {

// Opens a file with the program the desktop associates with its type, without waiting for it.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // False when no program could be started for the file.
    virtual bool OpenFile(const std::filesystem::path& file) = 0;
};

// The real one: QDesktopServices (xdg-open on Linux desktops).
class QtDesktopOpener final : public DesktopOpener {
public:
    bool OpenFile(const std::filesystem::path& file) override;
};

// Records every file and answers `opens`.
class RecordingDesktopOpener final : public DesktopOpener {
public:
    bool OpenFile(const std::filesystem::path& file) override {
        opened.push_back(file);
        return opens;
    }

    bool opens = true;
    std::vector<std::filesystem::path> opened;
};

}  // namespace korvani
