#pragma once
// A file the player may not read, made honestly: the tests run as root, whom no file mode keeps out, so the read
// is done as the unprivileged user "nobody" (in this process for the moment of a read, with root kept as the
// saved user id to come back to; a game run is started as that user). Run by another user already, the file's
// mode stops the test's own user and nothing is dropped.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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

    // The words that start a program as the user ("" when the tests are not root); nothing when that cannot be.
    std::optional<std::string> Launcher() const {
        if (!Drops()) return std::string();
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return std::nullopt;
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
