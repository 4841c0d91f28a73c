#include "CrashChild.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "platform/FileIo.h"

#if defined(_WIN32)
#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvani {

namespace {

// The first argument of a child run: the body's name follows it; then n, the number and the folder.
constexpr std::string_view kChildFlag = "--korvani-crash-child=";
// The child's exit code when it cannot read what it was asked to run.
constexpr int kBadRequest = 3;

std::map<std::string, CrashBody, std::less<>>& Bodies() {
    static std::map<std::string, CrashBody, std::less<>> bodies;
    return bodies;
}

const CrashBody* FindBody(std::string_view name) {
    const auto found = Bodies().find(name);
    return found == Bodies().end() ? nullptr : &found->second;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// What the child does with the words after the program's name.
int RunChild(std::string_view flag, std::string_view n, std::string_view arg,
             const std::filesystem::path& folder) {
    uint64_t step = 0;
    int number = 0;
    const CrashBody* body = FindBody(flag.substr(kChildFlag.size()));
    if (body == nullptr || !ParseNumber(n, step) || !ParseNumber(arg, number) || folder.empty())
        return kBadRequest;
    CrashAtDurableStepForTesting(step);
    (*body)(folder, number);
    return 0;
}

#if defined(_WIN32)

std::string Narrow(const std::wstring& word) {
    // Names and numbers are plain ASCII; anything else makes the request unreadable on purpose.
    std::string narrow;
    for (const wchar_t c : word) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// One word of a command line as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    size_t slashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        quoted += c;
    }
    quoted.append(2 * slashes, L'\\');
    return quoted + L'"';
}

int StartChild(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg) {
    std::wstring program(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size()) return -1;
    program.resize(length);

    const std::string flag = std::string(kChildFlag) + std::string(body);
    std::wstring line = Quoted(program);
    for (const std::wstring& word :
         {std::wstring(flag.begin(), flag.end()), std::to_wstring(n), std::to_wstring(arg), folder.wstring()})
        line += L' ' + Quoted(word);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // Under Wine a start now and then fails while the new process is set up, before any of its own
    // code runs; nothing of the body has run then, so the child is started again.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &child) != 0;
    }
    if (!started) {
        std::fprintf(stderr, "the crash child did not start: error %lu\n", ::GetLastError());
        return -1;
    }
    ::CloseHandle(child.hThread);
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

#else

int StartChild(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg) {
    const CrashBody& run = *FindBody(body);  // the caller has found it
    const pid_t child = ::fork();
    if (child == 0) {
        CrashAtDurableStepForTesting(n);
        run(folder, arg);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

#endif

}  // namespace

CrashBodyRegistration::CrashBodyRegistration(std::string name, CrashBody body) {
    Bodies().emplace(std::move(name), std::move(body));
}

int CrashChildExitCode(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg) {
    if (FindBody(body) == nullptr) return -1;
    return StartChild(n, body, folder, arg);
}

bool KilledAt(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg) {
    return CrashChildExitCode(n, body, folder, arg) == kCrashExitCode;
}

std::optional<int> RunAsCrashChild(int argc, char** argv) {
    if (argc < 2 || !std::string_view(argv[1]).starts_with(kChildFlag)) return std::nullopt;
    if (argc != 5) return kBadRequest;
#if defined(_WIN32)
    // The folder from the wide command line: the narrow words lose what the code page cannot hold.
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) return kBadRequest;
    const int code = count != 5 ? kBadRequest
                                : RunChild(Narrow(words[1]), Narrow(words[2]), Narrow(words[3]),
                                           std::filesystem::path(std::wstring(words[4])));
    ::LocalFree(words);
    return code;
#else
    return RunChild(argv[1], argv[2], argv[3], argv[4]);
#endif
}

}  // namespace korvani
