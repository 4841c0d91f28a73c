#include "platform/GlobalHotKey.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/ApplicationHotKey.h"
#ifdef KORVANI_HAVE_XCB
#include "platform/GlobalHotKeyX11.h"
#endif
#ifdef _WIN32
#include <windows.h>

#include "platform/GlobalHotKeyWindows.h"
#endif

namespace korvani {
namespace {

// Names each row of a case table after its `name` field.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

// Offscreen there is no X server: the hot key is the one pressed in this program's windows. On
// Windows the system's hot key stands in its place, so the in-program key is made directly there.
class ApplicationHotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.show();
#ifdef _WIN32
        m_hotKey = std::make_unique<ApplicationHotKey>();
#else
        m_hotKey = CreateGlobalHotKey(&m_window);
#endif
        ASSERT_NE(qobject_cast<ApplicationHotKey*>(m_hotKey.get()), nullptr);
        ASSERT_TRUE(m_hotKey->Register(Qt::Key_F1));
    }

    QWidget m_window;
    std::unique_ptr<GlobalHotKey> m_hotKey;
};

TEST_F(ApplicationHotKeyTest, F1TriggersFromTheEventLoop) {
    QSignalSpy spy(m_hotKey.get(), &GlobalHotKey::Triggered);
    QTest::keyClick(&m_window, Qt::Key_F1);
    EXPECT_EQ(spy.count(), 0);  // not inside the key delivery
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), GlobalHotKey::kF1Id);
}

struct OtherKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ApplicationHotKeyIgnores : public ApplicationHotKeyTest,
                                 public ::testing::WithParamInterface<OtherKey> {};

TEST_P(ApplicationHotKeyIgnores, OtherKeysAndCombinations) {
    QSignalSpy spy(m_hotKey.get(), &GlobalHotKey::Triggered);
    QTest::keyClick(&m_window, GetParam().key, GetParam().modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ApplicationHotKeyIgnores,
                         ::testing::Values(OtherKey{"F2", Qt::Key_F2, Qt::NoModifier},
                                           OtherKey{"ShiftF1", Qt::Key_F1, Qt::ShiftModifier},
                                           OtherKey{"CtrlF1", Qt::Key_F1, Qt::ControlModifier},
                                           OtherKey{"AltF1", Qt::Key_F1, Qt::AltModifier}),
                         RowName<OtherKey>);

TEST_F(ApplicationHotKeyTest, AutoRepeatDoesNotTriggerAgain) {
    QSignalSpy spy(m_hotKey.get(), &GlobalHotKey::Triggered);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&m_window, &press);
    QApplication::sendEvent(&m_window, &repeat);
    QApplication::sendEvent(&m_window, &repeat);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ApplicationHotKeyTest, RegisteringTwiceTriggersOnce) {
    ASSERT_TRUE(m_hotKey->Register(Qt::Key_F1));
    QSignalSpy spy(m_hotKey.get(), &GlobalHotKey::Triggered);
    QTest::keyClick(&m_window, Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
}

// The key that opened a modal window must reach this program inside it, to close it again.
TEST_F(ApplicationHotKeyTest, F1TriggersInsideAModalWindow) {
    QSignalSpy spy(m_hotKey.get(), &GlobalHotKey::Triggered);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject::connect(m_hotKey.get(), &GlobalHotKey::Triggered, &dialog, &QDialog::accept);
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::keyClick(&dialog, Qt::Key_F1);
        QCoreApplication::processEvents();        // delivers Triggered, which accepts
        if (dialog.isVisible()) dialog.reject();  // the key was lost: never block the run
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(spy.count(), 1);
}

#ifdef KORVANI_HAVE_XCB
TEST(GlobalHotKeyX11, NoGrabWithoutAnXServer) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) GTEST_SKIP() << "runs on an X server";
    EXPECT_EQ(GlobalHotKeyX11::Create(), nullptr);
}
#endif

#ifdef _WIN32
// On Windows the key is the system's: WM_HOTKEY reaches the program whichever window has the
// keyboard, and each message is one press, reported from the event loop. F13 keeps clear of the F1
// that the stage windows of other tests register.
TEST(GlobalHotKeyWindows, TheSystemsHotKeyMessageTriggersOnce) {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        GTEST_SKIP() << "needs the windows platform";
    QWidget window;
    window.show();
    std::unique_ptr<GlobalHotKey> hotKey = CreateGlobalHotKey(&window);
    ASSERT_NE(qobject_cast<GlobalHotKeyWindows*>(hotKey.get()), nullptr);
    ASSERT_TRUE(hotKey->Register(Qt::Key_F13));
    EXPECT_TRUE(hotKey->Register(Qt::Key_F13));  // twice is still one key
    EXPECT_FALSE(hotKey->Register(Qt::Key_A));
    QSignalSpy spy(hotKey.get(), &GlobalHotKey::Triggered);
    // Windows posts the message to the thread that registered the key.
    ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_HOTKEY, 1, MAKELPARAM(0, VK_F13)));
    ASSERT_TRUE(
        ::PostThreadMessageW(::GetCurrentThreadId(), WM_HOTKEY, 7, MAKELPARAM(0, VK_F7)));  // not ours
    EXPECT_TRUE(spy.wait(5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), static_cast<int>(Qt::Key_F13));
}
#endif

}  // namespace
}  // namespace korvani
