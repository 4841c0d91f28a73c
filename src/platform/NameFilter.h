#pragma once

#include <QString>

namespace korvani {

// Qt's name filter for a filter written as description|pattern pairs separated by "|":
// "图形文件(*.jpg)|*.jpg" gives "图形文件(*.jpg)", "音乐|*.mp3;*.wav" gives "音乐 (*.mp3 *.wav)",
// and several pairs are joined with ";;".
QString QtNameFilter(const QString& written);

}  // namespace korvani
