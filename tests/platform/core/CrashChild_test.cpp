#include "CrashChild.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/FileIo.h"

namespace korvani {
namespace {

constexpr const char* kNoteBody = "note the number";
const CrashBodyRegistration kNoteInChild(kNoteBody, [](const std::filesystem::path& dir, int arg) {
    WriteFileAtomic(dir / "note", std::to_string(arg));
});

// The child runs in the folder it is given, however the folder is spelled, with the number it is
// given, and ends where it is told to.
TEST(CrashChildTest, TheChildRunsTheNamedBodyInTheFolderItIsGiven) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      PathFromText("korvani child " + std::to_string(::getpid()) + " 抽奖") /
                                      PathFromText("x y");
    std::filesystem::remove_all(dir.parent_path());
    std::filesystem::create_directories(dir);

    // With a separator at its end, which a Windows command line must keep from the closing quote.
    EXPECT_EQ(CrashChildExitCode(0, kNoteBody, dir / "", -42), 0);
    EXPECT_EQ(ReadWholeFile(dir / "note").value_or(""), "-42");

    // WriteFileAtomic's first durable step is the sync of its temporary: nothing replaces the note.
    EXPECT_TRUE(KilledAt(1, kNoteBody, dir, 7));
    EXPECT_EQ(ReadWholeFile(dir / "note").value_or(""), "-42");
    // After its sync and its rename, the folder's sync.
    EXPECT_TRUE(KilledAt(3, kNoteBody, dir, 7));
    EXPECT_EQ(ReadWholeFile(dir / "note").value_or(""), "7");

    EXPECT_FALSE(KilledAt(1, "no such body", dir, 0));
    std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace korvani
