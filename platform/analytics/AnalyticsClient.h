#pragma once
// The analytics service stand-in: records what it is asked, one JSON object a line, appended to
// "analytics.jsonl" in the Documents folder:
//   {"session":"<key>","version":"<version>","options":{...}}   when a session starts
//   {"event":"<name>","parameters":{"<key>":"<value>",...}}      for every event (no "parameters" when plain)
// Each line is written whole and flushed to disk before the call returns, so a crash loses at most the
// line being written. Events logged before a session starts are recorded too, as the client would queue them.
// Anything in the file's place that is not a regular file, or a file past MaxFileBytes, is named and kept aside.
//
// What it does not do: nothing is sent anywhere; no timed events, no user facts, no upload queue.
#include <cstdint>
#include <map>
#include <string>

namespace Platform {

class AnalyticsClient {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    // A session appends a kilobyte or so: past this (tens of thousands of sessions) the file is kept aside and a
    // new one begun.
    static constexpr std::uint64_t MaxFileBytes = 64 << 20;

    // Whether text is such a file: lines of the objects above (a last line cut short aside).
    static bool Takes(const std::string& text);

    static void SetAppVersion(const std::string& version);
    static void SetOption(const std::string& name, bool on);
    static void StartSession(const std::string& key);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

    // The file the lines go to: the Documents folder's, unless a test sets another.
    static std::string Path();
    static void SetPath(const std::string& path) { path_ = path; }
    static const std::string& AppVersion() { return version_; }
    static bool SessionStarted() { return started_; }

private:
    static void Append(const std::string& line);

    static inline std::string path_;
    static inline std::string version_;
    static inline std::map<std::string, bool> options_;
    static inline std::string lastFailure_;  // the reason the last append failed; said once
    static inline bool started_ = false;
};

}  // namespace Platform
