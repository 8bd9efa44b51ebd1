/*
 * Formats a message printf-style and passes the line to the sink that VLLogSink::Set stored, or to
 * standard error when there is none.
 */
#include "sdk/core/VLLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
std::mutex g_logMutex;
std::function<void(const std::string&)> g_sink;
}  // namespace

void VLLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its list, so it gets a copy.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(size_t(n > 0 ? n : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(g_logMutex);
        // The sink is copied here and called outside the lock, so it may itself log or call Set
        // without deadlock.
        sink = g_sink;
    }
    if (sink)
        sink(text.data());
    else
        std::fprintf(stderr, "%s\n", text.data());
}

void VLLogSink::Set(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_logMutex);
    g_sink = std::move(sink);
}
