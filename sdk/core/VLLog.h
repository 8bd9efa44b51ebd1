#pragma once
// The SDK's log: one line each to standard error, printf-style. Tests may take the lines instead. Nothing that
// identifies or signs in the user (tokens, cookies, secrets, signatures) is ever written here.
#include <functional>
#include <string>

void VLLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct VLLogSink {
    // A null sink returns to standard error.
    static void Set(std::function<void(const std::string&)> sink);
};
