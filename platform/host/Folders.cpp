#include "platform/host/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Platform {
namespace {

std::mutex g_foldersMutex;
std::string g_documents;
std::string g_bundle;

std::string WithoutTrailingSeparators(std::string path) {
    // "/D/" and "/D" name the same folder; keep one form so joined paths have a single separator.
    while (path.size() > 1 && path.back() == Folders::DirectorySeparator) path.pop_back();
    return path;
}

}  // namespace

std::string Folders::Documents() {
    {
        std::lock_guard lock(g_foldersMutex);
        if (!g_documents.empty()) return g_documents;
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + DirectorySeparator + "Documents";
}

void Folders::SetDocuments(const std::string& path) {
    std::lock_guard lock(g_foldersMutex);
    g_documents = WithoutTrailingSeparators(path);
}

std::string Folders::Bundle() {
    {
        std::lock_guard lock(g_foldersMutex);
        if (!g_bundle.empty()) return g_bundle;
    }
    return std::filesystem::path(Executable()).append("content").string();
}

void Folders::SetBundle(const std::string& path) {
    std::lock_guard lock(g_foldersMutex);
    g_bundle = WithoutTrailingSeparators(path);
}

std::string Folders::Executable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

}  // namespace Platform
