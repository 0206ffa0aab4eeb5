/*
 * Keeps an ask count and a logged flag for each message in one map behind a mutex. The first ask
 * writes the line, forgetting clears only the flags, and the summary empties the map.
 */
#include "base/LogOnce.h"

#include "base/Log.h"

#include <map>
#include <mutex>

namespace democore {

namespace {

struct Seen {
    std::string message;
    std::string detail;
    long asked = 0;      // every ask, the logged ones included
    bool logged = false; // since the last forget
};

std::mutex& seenLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, Seen, std::less<>>& seenMessages() {
    static std::map<std::string, Seen, std::less<>> seen;
    return seen;
}

} // namespace

bool logOnce(const std::string& message, const std::string& detail) {
    {
        std::lock_guard<std::mutex> guard(seenLock());
        // The same text from two places (one name in two namespaces) counts apart.
        Seen& seen = seenMessages()[detail.empty() ? message : message + '\n' + detail];
        ++seen.asked;
        // A new entry has no text yet; it is kept because the key joins message and detail.
        if (seen.message.empty()) {
            seen.message = message;
            seen.detail = detail;
        }
        if (seen.logged) return false;
        seen.logged = true;
    }
    // The lock is released first, so a log listener may call logOnce without deadlocking.
    logMessage(message);
    return true;
}

void forgetLoggedOnce() {
    std::lock_guard<std::mutex> guard(seenLock());
    for (auto& [message, seen] : seenMessages())
        seen.logged = false;
}

void logRepeatSummary() {
    std::map<std::string, Seen, std::less<>> seen;
    {
        std::lock_guard<std::mutex> guard(seenLock());
        // Taking the whole map also drops the logged flags, so each message can be logged afresh.
        seen.swap(seenMessages());
    }
    for (const auto& [key, entry] : seen) {
        if (entry.asked < 2) continue;
        logMessage("repeated " + std::to_string(entry.asked) + " times: " + entry.message +
                   (entry.detail.empty() ? "" : " (" + entry.detail + ")"));
    }
}

} // namespace democore
