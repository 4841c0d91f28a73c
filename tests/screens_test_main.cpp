#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The two-screen tests: the offscreen platform with a laptop screen (on the left) and a
// projector beside it, as read from a configuration file when the application starts. A test may
// change the screens later, as a cable pulled or plugged in would.
int main(int argc, char** argv) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly)) return 2;
    file.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false, "screens": [
        {"name": "eDP-1", "x": 0, "y": 0, "width": 1366, "height": 768},
        {"name": "HDMI-1", "x": 1366, "y": 0, "width": 1920, "height": 1080}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
