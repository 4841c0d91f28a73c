/*
 * Converts fixed texts to GBK once and keeps the results for the whole process, under one lock.
 */
#include "platform/GbkLiteral.h"

#include <map>
#include <mutex>

namespace korvani {

const std::string& Gbk(std::string_view utf8) {
    static std::mutex mutex;
    static std::map<std::string, std::string, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(std::string(utf8), Utf8ToGbk(utf8)).first;
    // The reference outlives the lock: map entries do not move, and none is erased or changed.
    return it->second;
}

}  // namespace korvani
