#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <system_error>

#include "platform/ProgramFolder.h"

namespace korvani {

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.pop_back();  // the terminating NUL
    return bytes;
}

}  // namespace

std::filesystem::path ProgramFolder(const char* argv0) {
    // Long enough for the longest path Windows knows; the call says when the buffer was too short.
    std::wstring module(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length > 0 && length < module.size()) {
        module.resize(length);
        return std::filesystem::path(module).parent_path();
    }
    std::error_code error;
    const std::filesystem::path named = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
    if (error || !named.has_parent_path()) return std::filesystem::current_path(error);
    return named.parent_path();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The narrow argv holds the words in the system's ANSI code page, which loses any character
    // outside it; the wide command line has them all.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) words.push_back(Utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        words.assign(argv, argv + argc);
    }
    // A window program has no console of its own: the command words answer in the console the
    // program was started from, unless their output already goes to a file or a pipe.
    if (words.size() > 1 && ::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    ::SetConsoleOutputCP(CP_UTF8);
    return words;
}

}  // namespace korvani
