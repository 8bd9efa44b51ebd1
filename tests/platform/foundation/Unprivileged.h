#pragma once
// A file the player may not read, made honestly: the tests run as root, whom no file mode keeps out, so the read
// is done as the unprivileged user "nobody" (in this process for the moment of a read, with root kept as the
// saved user id to come back to; a game run is started as that user). Run by another user already, the file's
// mode stops the test's own user and nothing is dropped.
//
// The user may not reach what the tests' own user reaches: a checkout under a folder of mode 0700 (as /root is, and
// as mkdtemp makes) keeps them out of the program and of every folder below it. So before anything is done as the
// user, what it needs is asked for (CannotReach, Launcher); a test that cannot have it is skipped with the reason.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace FoundationTest {

struct Unprivileged {
    uid_t User = 0;
    gid_t Group = 0;
    // Whether the tests run as root, so that reads drop to the user.
    bool Drops() const { return User != 0; }

    // Who the reads are made as; nothing when the tests run as root and there is no "nobody" to drop to.
    static std::optional<Unprivileged> Find() {
        if (::geteuid() != 0) return Unprivileged{};
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0) return std::nullopt;
        return Unprivileged{nobody->pw_uid, nobody->pw_gid};
    }

    // Hands path and everything below it (links not followed) to the user, so that runs as the user can write
    // there as a player writes in their own folder.
    void Own(const std::filesystem::path& path) const {
        if (!Drops()) return;
        namespace fs = std::filesystem;
        [[maybe_unused]] int rc = ::lchown(path.c_str(), User, Group);
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error))
            rc = ::lchown(it->path().c_str(), User, Group);
    }

    // A path and what the user is to do with it, as access(2) asks: R_OK, W_OK, X_OK (a program run, a folder
    // searched) or F_OK.
    using Use = std::pair<std::filesystem::path, int>;

    // The first of uses the user cannot make, said with its cause: a folder on the way they may not search, or the
    // path itself, with its mode and owner; nothing when they can make them all, and when nothing is dropped. The
    // system answers: a child process becomes the user (with no other group) and asks access(2) of every folder
    // from the root down, then of the path; links are followed as a run follows them.
    std::optional<std::string> CannotReach(const std::vector<Use>& uses) const {
        if (!Drops()) return std::nullopt;
        namespace fs = std::filesystem;
        struct Step {
            std::string path;
            int mode;
            bool onTheWay;
        };
        std::vector<Step> steps;
        for (const auto& [path, mode] : uses) {
            const fs::path absolute = fs::absolute(path).lexically_normal();
            fs::path on;
            for (const fs::path& part : absolute.parent_path()) steps.push_back({(on /= part).string(), X_OK, true});
            steps.push_back({absolute.string(), mode, false});
        }
        int answer[2];
        if (::pipe2(answer, O_CLOEXEC) != 0) return "cannot ask what the user may reach: " + std::string(std::strerror(errno));
        const pid_t child = ::fork();
        if (child == 0) {
            // The child of a threaded process: raw system calls only, nothing that takes a lock or allocates.
            int failed[2] = {-1, 0};  // the step, and its errno (or that of becoming the user)
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, Group, Group, Group) != 0 ||
                ::syscall(SYS_setresuid, User, User, User) != 0)
                failed[1] = errno;
            for (size_t i = 0; failed[1] == 0 && i < steps.size(); ++i)
                if (::access(steps[i].path.c_str(), steps[i].mode) != 0) failed[0] = int(i), failed[1] = errno;
            [[maybe_unused]] const ssize_t written = ::write(answer[1], failed, sizeof failed);
            ::_exit(0);
        }
        ::close(answer[1]);
        int failed[2] = {-1, 0};
        const bool heard = child > 0 && ::read(answer[0], failed, sizeof failed) == ssize_t(sizeof failed);
        ::close(answer[0]);
        if (child > 0) ::waitpid(child, nullptr, 0);
        const passwd* entry = ::getpwuid(User);
        const std::string who = (entry ? std::string(entry->pw_name) : "the user") + " (uid " + std::to_string(User) + ")";
        if (!heard) return "cannot ask what " + who + " may reach: the process asking as them did not answer";
        if (failed[1] == 0) return std::nullopt;
        if (failed[0] < 0) return "cannot become " + who + ": " + std::strerror(failed[1]);
        const Step& step = steps[size_t(failed[0])];
        struct stat st {};
        const bool there = ::stat(step.path.c_str(), &st) == 0, folder = there && S_ISDIR(st.st_mode);
        std::vector<std::string> verbs;
        if (step.onTheWay) verbs = {"search"};
        else if (step.mode == F_OK) verbs = {"find"};
        for (const auto& [bit, onFile, onFolder] : {std::tuple{R_OK, "read", "list"}, {W_OK, "write", "write in"}, {X_OK, "run", "search"}})
            if (!step.onTheWay && (step.mode & bit)) verbs.push_back(folder ? onFolder : onFile);
        std::string what;
        for (size_t i = 0; i < verbs.size(); ++i) what += (i == 0 ? "" : i + 1 == verbs.size() ? " and " : ", ") + verbs[i];
        char held[64] = "";
        if (there) std::snprintf(held, sizeof held, " (mode %04o, owner uid %u)", unsigned(st.st_mode & 07777), unsigned(st.st_uid));
        return who + " may not " + what + (folder ? " the folder '" : " '") + step.path + "'" + held + ": " + std::strerror(failed[1]);
    }

    // The words that start a program as the user ("" when the tests are not root), once the user can make every
    // use (the program's own, its input, the folders it writes in); nothing when that cannot be, with why.
    std::optional<std::string> Launcher(const std::vector<Use>& uses, std::string& why) const {
        if (!Drops()) return std::string();
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) {
            why = "no setpriv to start a program as the user with";
            return std::nullopt;
        }
        if (const std::optional<std::string> cannot = CannotReach(uses)) {
            why = *cannot;
            return std::nullopt;
        }
        return "setpriv --reuid=" + std::to_string(User) + " --regid=" + std::to_string(Group) + " --clear-groups";
    }
};

// This process reads as the user while this lives (effective ids only: the real and saved ones stay root's).
class ReadingAs {
public:
    explicit ReadingAs(const Unprivileged& who) : dropped_(who.Drops()) {
        if (!dropped_) return;
        [[maybe_unused]] int rc = ::setegid(who.Group);
        rc = ::seteuid(who.User);
    }
    ~ReadingAs() {
        if (!dropped_) return;
        [[maybe_unused]] int rc = ::seteuid(0);
        rc = ::setegid(0);
    }
    ReadingAs(const ReadingAs&) = delete;
    ReadingAs& operator=(const ReadingAs&) = delete;

private:
    bool dropped_;
};

}  // namespace FoundationTest
