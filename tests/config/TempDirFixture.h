#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {

// A fresh folder per test, removed afterwards.
class TempDirFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_config_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Puts exactly `bytes` into the file, or removes it when there are none.
    static void SetFile(const std::filesystem::path& file, const std::optional<std::string>& bytes) {
        std::filesystem::remove(file);
        if (bytes) {
            ASSERT_TRUE(WriteFileAtomic(file, *bytes));
        }
    }

    static std::string FileBytes(const std::filesystem::path& file) {
        return ReadWholeFile(file).value_or("<missing>");
    }

    // GBK text of UTF-8 lines joined with CR LF, each line ended.
    static std::string GbkLines(std::initializer_list<std::string_view> lines) {
        std::string text;
        for (std::string_view line : lines) text += Gbk(line) + "\r\n";
        return text;
    }

    std::filesystem::path m_dir;
};

}  // namespace korvani
