#include "platform/host/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Platform {
namespace {

std::mutex g_mutex;
std::string g_documents;

}  // namespace

std::string Folders::Documents() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_documents.empty()) return g_documents;
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + DirectorySeparator + "Documents";
}

void Folders::SetDocuments(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_documents = path;
    // "/D/" and "/D" name the same folder; keep one form so joined paths have a single separator.
    while (g_documents.size() > 1 && g_documents.back() == DirectorySeparator) g_documents.pop_back();
}

std::string Folders::Executable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

}  // namespace Platform
