#include <gtest/gtest.h>

#include <QApplication>

// Window tests share one QApplication. The offscreen platform is the default so no test needs a
// display; a test run under a real X server may override QT_QPA_PLATFORM.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
