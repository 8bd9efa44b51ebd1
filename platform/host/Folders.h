#pragma once
// The application's folders: the bundle root, the game's Documents folder and the folder of the running executable.
// On the desktop the Documents folder is the game's own, where the desktop keeps applications' data
// ($XDG_DATA_HOME/zell/Documents), never the user's ~/Documents, which holds the user's own files.
#include <optional>
#include <string>

namespace Platform {

class Folders {
public:
    static constexpr char DirectorySeparator = '/';
    static constexpr const char* ApplicationName = "zell";
    static constexpr const char* DocumentsName = "Documents";

    // The folder set by the host (--documents), else DefaultDocuments ("./Documents" when there is none; the game
    // itself always sets one: see ResolveDocuments).
    static std::string Documents();
    // $HOME when it is an absolute path; nothing (with the reason in why) when it is unset, empty or relative: a
    // relative HOME is ignored, as the desktop's rule ignores a relative XDG_ value, so that nothing resolves it
    // against whatever folder the program is in.
    static std::optional<std::string> Home(std::string* why = nullptr);
    // A base folder of the desktop's rule for applications' files: the variable's value when it is an absolute path,
    // else ~/underHome (an empty or relative value is ignored, as the rule asks; so is a relative HOME); nothing
    // (with the reason in why) without either. XDG_DATA_HOME and ".local/share", XDG_CACHE_HOME and ".cache".
    static std::optional<std::string> BaseFolder(const char* variable, const char* underHome, std::string* why = nullptr);
    // $XDG_DATA_HOME/zell/Documents (BaseFolder), made absolute; nothing (with the reason in why) without a base.
    static std::optional<std::string> DefaultDocuments(std::string* why = nullptr);
    // $HOME/Documents: where earlier versions kept their files by default; nothing without a home (Home).
    static std::optional<std::string> EarlierDocuments();
    // A path made absolute against the working folder, as the host does with each path it is given before it
    // changes folder; nothing (with the reason in why) when it cannot be (the working folder was removed).
    static std::optional<std::string> Absolute(const std::string& path, std::string* why = nullptr);
    // The Documents folder the host is to use: the given one made absolute, else DefaultDocuments; nothing (with
    // the reason in why) when neither can be found.
    static std::optional<std::string> ResolveDocuments(const std::string& given, std::string* why = nullptr);
    enum class Making { Made, NotAFolder, Failed };
    // Makes folder and each missing folder above it, mode 0700 (the rule's mode for the folders an application
    // makes for its files): Made when folder is a folder now; NotAFolder when it or one above it is something else
    // (a file, a device, a link that reaches no folder); Failed when the system refuses (no permission, a read-only
    // file system). why then says which path and why.
    static Making MakeFolders(const std::string& folder, std::string* why = nullptr);
    // Whether path lies in folder or is folder (both made absolute, links followed where they exist).
    static bool Within(const std::string& path, const std::string& folder);
    // An empty path returns to the default.
    static void SetDocuments(const std::string& path);
    // The bundle root: the folder set by the host (--content), else the content folder the build makes beside
    // the program (<build>/content for <build>/zell).
    static std::string Bundle();
    // An empty path returns to the default.
    static void SetBundle(const std::string& path);
    // The folder that holds the running executable (no trailing separator).
    static std::string Executable();
};

}  // namespace Platform

namespace Platform {

// The lock that keeps a Documents folder to one game at a time: flock on the folder itself (nothing is written
// in it for the lock), which the system drops when the holding process ends, however it ends. Within one process
// a folder's lock is taken once; a second lock of it in the same process shares that hold.
class DocumentsLock {
public:
    enum class Result { Held, HeldElsewhere, Failed };

    // Takes the lock of folder (which must be there) for as long as this object lives.
    explicit DocumentsLock(const std::string& folder);
    ~DocumentsLock();
    DocumentsLock(const DocumentsLock&) = delete;
    DocumentsLock& operator=(const DocumentsLock&) = delete;

    Result State() const { return state_; }
    bool Held() const { return state_ == Result::Held; }
    // Why the lock is not held (another process holds it, or the system's reason).
    const std::string& Why() const { return why_; }

    // Takes the lock of folder for the rest of the process.
    static Result HoldForProcess(const std::string& folder, std::string* why = nullptr);

private:
    std::string key_;
    Result state_ = Result::Failed;
    std::string why_;
};

}  // namespace Platform
