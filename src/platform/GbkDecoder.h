#pragma once

#include <string>
#include <string_view>

namespace korvani {

// Converts GBK bytes to UTF-8 for many texts with one converter (opening one costs more than
// converting a short text). Invalid bytes become U+FFFD. Not shared between threads.
class GbkDecoder {
public:
    GbkDecoder();
    ~GbkDecoder();
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;

    std::string ToUtf8(std::string_view gbk);

private:
    void* m_cd;
};

}  // namespace korvani
