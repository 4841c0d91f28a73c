/*
 * Tests RunReading(), which runs a piece of work on another thread while a modal progress window
 * waits, and reports Done, Cancelled or Failed. The fixture's runDialog hook catches that window,
 * lets the test act on it through m_beforeRunning, and then executes it. The work learns of a
 * cancel through the value its progress call returns.
 */
#include "app/ReadingProgress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <new>

#include "app/AppContext.h"
#include "platform/Dialogs.h"

namespace korvani {
namespace {

class ReadingProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_context.messageBox = &m_messages;
        // The hook has to call exec() itself, as the window is run from here. A test's action
        // comes before that, so a cancel made there arrives before the window's event loop has
        // started.
        m_context.runDialog = [this](QDialog& dialog) {
            auto* reading = qobject_cast<ReadingProgressDialog*>(&dialog);
            // A failed ASSERT leaves just this lambda, so the wrong kind of dialog would not be
            // executed.
            ASSERT_NE(reading, nullptr);
            ++m_windows;
            if (m_beforeRunning) m_beforeRunning(*reading);
            reading->exec();
        };
    }

    ReadingOutcome Run(const std::function<void(const ReadProgress&)>& work) {
        return RunReading(m_context, nullptr, QStringLiteral("正在读取名单，请稍候…"),
                          QStringLiteral("导入名单"), work);
    }

    AppContext m_context;
    ScriptedMessageBox m_messages;
    std::function<void(ReadingProgressDialog&)> m_beforeRunning;
    int m_windows = 0;
};

TEST_F(ReadingProgressTest, TheWorkRunsOffTheWindowsThreadBehindAProgressWindow) {
    Qt::HANDLE worker = nullptr;
    bool reported = false;
    m_beforeRunning = [](ReadingProgressDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("读取名单"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("读取_说明"))->text(),
                  QStringLiteral("正在读取名单，请稍候…"));
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("读取_取消"))->text(),
                  QStringLiteral("取消"));
        EXPECT_NE(dialog.findChild<QProgressBar*>(QStringLiteral("读取_进度")), nullptr);
    };
    // Both variables are written on the worker thread and are read only after Run() has returned.
    EXPECT_EQ(Run([&](const ReadProgress& progress) {
                  worker = QThread::currentThreadId();
                  reported = progress(10, 100);
              }),
              ReadingOutcome::Done);
    EXPECT_EQ(m_windows, 1);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThreadId());
    EXPECT_TRUE(reported);
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(ReadingProgressTest, CancelStopsAReadingThatWouldNeverEndByItself) {
    m_beforeRunning = [](ReadingProgressDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("读取_取消"))->click();
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("读取_说明"))->text(),
                  QStringLiteral("正在取消…"));
    };
    std::atomic<uint64_t> reports{0};
    EXPECT_EQ(Run([&reports](const ReadProgress& progress) {
                  // Goes on for as long as it is let.
                  while (progress(reports.load(), 0)) ++reports;
              }),
              ReadingOutcome::Cancelled);
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(ReadingProgressTest, ClosingTheWindowCancelsAndAFinishedWorkCancelledStillCountsAsCancelled) {
    // The window is dismissed before it runs, and the work never asks for progress. It still runs
    // to its end, yet the outcome is Cancelled, so a caller must not use what it read.
    m_beforeRunning = [](ReadingProgressDialog& dialog) { dialog.reject(); };
    bool ran = false;
    EXPECT_EQ(Run([&ran](const ReadProgress&) { ran = true; }), ReadingOutcome::Cancelled);
    EXPECT_TRUE(ran);
}

TEST_F(ReadingProgressTest, WhatTheWorkThrowsIsToldAndNeverEndsTheProgram) {
    // Running out of memory gets a text of its own, without the exception's message. Other
    // exceptions have their what() text appended after the colon, read as UTF-8. Neither may leave
    // RunReading().
    EXPECT_EQ(Run([](const ReadProgress&) { throw std::bad_alloc(); }), ReadingOutcome::Failed);
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("导入名单"));
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral("内存不足，无法读完这个文件。名单过大或者文件被恶意构造，没有读取。"));
    EXPECT_EQ(Run([](const ReadProgress&) { throw std::runtime_error("坏了"); }), ReadingOutcome::Failed);
    ASSERT_EQ(m_messages.calls.size(), 2u);
    EXPECT_EQ(m_messages.calls[1].text, QStringLiteral("读取名单时出错，没有读取：坏了"));
}

}  // namespace
}  // namespace korvani
