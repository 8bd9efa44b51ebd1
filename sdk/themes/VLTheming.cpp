// The theme manager's theme, files and images.
#include "sdk/themes/VLTheming.h"

#include <cctype>
#include <filesystem>

#include "sdk/data/VLJson.h"

#include "platform/foundation/RegularFile.h"
#include "sdk/themes/VLZipArchive.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/Folders.h"
#include "platform/host/GLContext.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLLog.h"
#include "sdk/network/VLHttpConnection.h"

namespace fs = std::filesystem;

namespace {
// Guards the singleton pointer and g_caches, not the theme state inside the object. It is not
// recursive, so the constructor must not call cachesFolder().
std::mutex g_themingMutex;
std::unique_ptr<VLTheming> g_theming;
std::string g_caches;

// Searching backwards from position 0 can match only at the start. Case matters.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ContainsPng(const std::string& s) {
    std::string l = s;
    // tolower needs an unsigned char value; a negative char would be undefined behaviour.
    for (char& c : l) c = char(std::tolower(static_cast<unsigned char>(c)));
    return l.find("png") != std::string::npos;
}
}  // namespace

VLTheming& VLTheming::sharedInstance() {
    std::lock_guard lock(g_themingMutex);
    if (!g_theming) g_theming.reset(new VLTheming());
    return *g_theming;
}

void VLTheming::releaseSharedInstance() {
    std::lock_guard lock(g_themingMutex);
    g_theming.reset();
}

std::string VLTheming::cachesFolder() {
    std::lock_guard lock(g_themingMutex);
    // A folder set by setCachesFolder() wins; setting an empty one brings the default back.
    if (!g_caches.empty()) return g_caches;
    if (const auto base = Platform::Folders::BaseFolder("XDG_CACHE_HOME", ".cache")) return *base + "/zell";
    return "./Caches";
}

void VLTheming::setCachesFolder(const std::string& path) {
    std::lock_guard lock(g_themingMutex);
    g_caches = path;
}

std::string VLTheming::themeRootPath() const { return cachesFolder() + "/vellumin_themes"; }

// Returns the theme in force afterwards, which after a failed open is still the earlier one, or
// none if there was none. Callers must therefore compare the result with the name rather than take
// it as success.
std::optional<std::string> VLTheming::setCurrentTheme(const std::string& name) {
    if (currentTheme_ && *currentTheme_ == name) return currentTheme_;
    VLLog("[VLTheming] getting current theme from %s", name.c_str());
    if (StartsWith(name, "http://") || StartsWith(name, "https://")) {
        currentThemeIsHttp_ = true;
        currentTheme_ = name;
        // For an HTTP theme the URL itself is the base; files are fetched by appending their path
        // to it.
        currentThemePath_ = name;
        VLLog("%s:%d Current theme path for http theme : %s", __func__, __LINE__, name.c_str());
        return currentTheme_;
    }
    VLThemeError error;
    if (openZipTheme(name, &error)) {
        currentTheme_ = name;
        currentThemeIsHttp_ = false;
    } else {
        VLLog("Unable to open the zip for theme '%s' - %s %s", name.c_str(), error.description.c_str(), error.filePath.c_str());
    }
    // After a successful open the path is worked out again with the new archive's root directory,
    // so an archive whose root directory has changed finds no folder. The delete then clears the
    // whole theme root, other themes included; entries are extracted again when asked for.
    if (!isThemeAvailableLocally(name)) {
        VLLog("%s:%d [VLTheming] Detected theme file update - removing previous theme cache", __func__, __LINE__);
        deleteFilesInFolder(themeRootPath());
    }
    return currentTheme_;
}

bool VLTheming::openZipTheme(const std::string& name, VLThemeError* error) {
    // A theme name is a file name in the bundle, never a path.
    if (!isSafeThemePath(name) || name.find('/') != std::string::npos) {
        if (error) *error = {"Vellumin", 1, "Unable to find theme file", name};
        return false;
    }
    std::error_code ec;
    if (!isThemeAvailableLocally(name)) Platform::Folders::MakeFolders(themeRootPath() + "/" + name);
    std::string archive = Platform::Folders::Bundle() + "/" + name + ".vellumintheme";
    if (!fs::is_regular_file(archive, ec)) {
        if (error) *error = {"Vellumin", 1, "Unable to find theme file", archive};
        return false;
    }
    // Opened in a local first, so that a file that fails to open leaves the earlier archive and
    // root directory in place.
    auto zip = std::make_unique<VLZipArchive>();
    std::string why;
    if (!zip->UnzipOpenFile(archive, &why)) {
        if (!why.empty()) VLLog("%s:%d [VLTheming] %s", __func__, __LINE__, why.c_str());
        if (error) *error = {"Vellumin", 1, "Unable to open theme file", archive};
        return false;
    }
    zipArchive_ = std::move(zip);
    themeRootDirectory_ = zipArchive_->rootDirectory();
    // Has to follow the change of root directory: the availability check above may have cached a
    // path built with the previous one, and a cached path is returned whatever name is asked for.
    currentThemePath_.reset();
    return true;
}

std::optional<std::string> VLTheming::themePathWithDirectory(const std::optional<std::string>& name) {
    if (!name) {
        VLLog("No local directory specified for theme");
        return std::nullopt;
    }
    if (!currentThemePath_) {
        // Theme A with root directory v2 gives vellumin_themes/A/v2 under the Caches folder. The
        // result is kept until setCurrentTheme() or openZipTheme() changes it, and meanwhile the
        // name argument plays no part.
        std::string p = themeRootPath() + "/" + *name;
        if (!themeRootDirectory_.empty()) p += "/" + themeRootDirectory_;
        currentThemePath_ = p;
    }
    return currentThemePath_;
}

std::optional<std::string> VLTheming::currentThemePath() { return themePathWithDirectory(currentTheme_); }

bool VLTheming::isThemeAvailableLocally(const std::string& name) {
    auto p = themePathWithDirectory(name);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

bool VLTheming::unzipThemeItemToLocalStore(const std::string& entry, VLThemeError* error) {
    // Extraction goes to the theme's own folder, not to currentThemePath(), because the entry name
    // already begins with the archive's root directory.
    bool ok = zipArchive_ && currentTheme_ &&
              zipArchive_->UnzipSpecifiedFile(entry, themeRootPath() + "/" + *currentTheme_, false);
    if (!ok && error) *error = {"Vellumin", 1, "Unable to unzip theme file", entry};
    return ok;
}

void VLTheming::deleteFilesInFolder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) VLLog("%s:%d Error during delete %s on %s", __func__, __LINE__, ec.message().c_str(), path.c_str());
}

bool VLTheming::isSafeThemePath(const std::string& path) { return VLZipArchive::isSafeEntryName(path); }

std::optional<std::string> VLTheming::localPathFor(const std::string& path) {
    if (!isSafeThemePath(path)) {
        VLLog("[VLTheming] refused theme path %s", path.c_str());
        return std::nullopt;
    }
    auto base = currentThemePath();
    if (!base) return std::nullopt;
    fs::path local = (fs::path(*base) / path).lexically_normal();
    std::string root = fs::path(*base).lexically_normal().string();
    // The slash is part of the comparison, so with root themes/A a sibling themes/AB does not
    // match.
    if (local.string().compare(0, root.size() + 1, root + "/") != 0) return std::nullopt;
    return local.string();
}

std::optional<std::string> VLTheming::getDataFromThemeForFilePath(const std::string& path, bool autoUnzip, bool reportErrors) {
    if (!currentTheme_) return std::nullopt;
    // HTTP data is fetched again on each call and not stored; autoUnzip and reportErrors change
    // nothing here.
    if (currentThemeIsHttp_) {
        if (!isSafeThemePath(path)) return std::nullopt;
        // An HTTP theme is what plainly needs http as well as https.
        auto data = VLNetworkConfig::blockingGet(*currentTheme_ + "/" + path, "https,http", nullptr);
        if (!data) VLLog("%s:%d [VLTheming] no theme data via HTTP for path %s", __func__, __LINE__, path.c_str());
        return data;
    }
    auto local = localPathFor(path);
    if (!local) return std::nullopt;
    // The local store holds entries the archive gave, none larger than it allows.
    auto data = Platform::RegularFile::Read(*local, VLZipArchive::MaxEntryBytes, nullptr);
    // An empty file counts as missing, so it is extracted again.
    if ((!data || data->empty()) && autoUnzip) {
        // Archive names include the root directory that localPathFor() has already put into the
        // local path, so both point to the same file.
        std::string entry = themeRootDirectory_.empty() ? path : themeRootDirectory_ + "/" + path;
        if (unzipThemeItemToLocalStore(entry, nullptr)) data = Platform::RegularFile::Read(*local, VLZipArchive::MaxEntryBytes, nullptr);
        if ((!data || data->empty()) && reportErrors)
            VLLog("%s:%d [VLTheming] Still didn't get the data after the unzip [filePath %s]", __func__, __LINE__,
                  local->c_str());
    }
    return data;
}

std::string VLTheming::at2xStringFromPath(const std::string& path) const {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

bool VLTheming::deviceIsDoubleResolution() {
    // 0 means not yet asked, 1 single and 2 double; the answer is kept, so a later change of
    // screen scale is not noticed.
    if (!deviceIsDoubleResolution_) deviceIsDoubleResolution_ = Platform::DeviceFacts::Current().ScreenScale >= 2.0f ? 2 : 1;
    return deviceIsDoubleResolution_ == 2;
}

VLThemeImage VLTheming::doGetImageFromPath(const std::string& path, bool autoUnzip, bool reportErrors) {
    if (path.empty()) return nullptr;
    auto data = getDataFromThemeForFilePath(path, autoUnzip, reportErrors);
    if (!data || data->empty()) return nullptr;
    auto image = std::make_shared<Platform::DecodedImage>();
    if (!Platform::ImageDecoder::DecodeBytes(std::vector<uint8_t>(data->begin(), data->end()), *image, nullptr)) {
        VLLog("%s:%d [VLTheming] unable to decode image data from %s in getImageFromPath", __func__, __LINE__, path.c_str());
        return nullptr;
    }
    // The scale is taken from the path, so callers must pass the name actually read, with its @2x
    // if it has one.
    image->Scale = Platform::ImageDecoder::ScaleForPath(path);
    return image;
}

VLThemeImage VLTheming::doGetImageFromPaths(const std::vector<std::string>& paths) {
    // The first pass tries the paths without extracting, so a later path already in the store is
    // preferred to an earlier one still in the archive. The second pass extracts, and only its
    // last try reports missing data.
    for (const auto& p : paths)
        if (auto image = doGetImageFromPath(p, false, false)) return image;
    for (size_t i = 0; i < paths.size(); ++i)
        if (auto image = doGetImageFromPath(paths[i], true, i + 1 == paths.size())) return image;
    return nullptr;
}

VLThemeImage VLTheming::getImageFromPath(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string q = path;
    if (auto at = q.find("theme://"); at != std::string::npos) q.erase(at, 8);
    std::string q2 = at2xStringFromPath(q);
    if (deviceIsDoubleResolution()) return doGetImageFromPaths({q2, q});
    if (auto image = doGetImageFromPath(q, false, false)) return image;
    if (auto image = doGetImageFromPath(q2, true, false)) {
        // resizeThemeImage() writes PNG, so only paths naming png are queued, and an HTTP theme
        // has no local file to replace. The strings are copied into the task because it runs after
        // this call has returned.
        if (ContainsPng(path) && !currentThemeIsHttp_)
            Platform::RunLoop::Main().PerformAfter(1, [q, q2] { VLTheming::sharedInstance().resizeThemeImage(q, q2); });
        return image;
    }
    return doGetImageFromPath(q, true, true);
}

Platform::DecodedImage VLTheming::resize2xImage(const Platform::DecodedImage& image) {
    Platform::DecodedImage half;
    // Halving rounds down but not below 1: 5 by 3 becomes 2 by 1, and the odd last column and row
    // are left out.
    half.PixelWidth = std::max(1, image.PixelWidth / 2);
    half.PixelHeight = std::max(1, image.PixelHeight / 2);
    half.Rgba.resize(size_t(half.PixelWidth) * half.PixelHeight * 4);
    for (int y = 0; y < half.PixelHeight; ++y)
        for (int x = 0; x < half.PixelWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters when a side is one pixel long: both samples then read
                        // that same pixel.
                        int sx = std::min(image.PixelWidth - 1, 2 * x + dx), sy = std::min(image.PixelHeight - 1, 2 * y + dy);
                        sum += image.Rgba[(size_t(sy) * image.PixelWidth + sx) * 4 + c];
                        ++n;
                    }
                // Adding n / 2 rounds to nearest: samples adding up to 10 give (10 + 2) / 4 = 3.
                half.Rgba[(size_t(y) * half.PixelWidth + x) * 4 + c] = uint8_t((sum + n / 2) / n);
            }
    return half;
}

void VLTheming::resizeThemeImage(const std::string& singlePath, const std::string& doublePath) {
    if (singlePath.empty() || doublePath.empty()) {
        VLLog("[VLTheming] didn't get the path params in resizeThemeImage:");
        return;
    }
    auto big = doGetImageFromPath(doublePath, true, true);
    auto single = localPathFor(singlePath);
    auto doubleLocal = localPathFor(doublePath);
    if (!big || !single || !doubleLocal) return;
    Platform::DecodedImage half = resize2xImage(*big);
    // Written beside its place and renamed, so a reader never sees half a picture.
    std::string temp = *single + ".resize";
    std::string error;
    std::error_code ec;
    // The comma runs the rename and then tests ec, so a failed write and a failed rename share one
    // cleanup.
    if (!Platform::WritePng(temp, half.PixelWidth, half.PixelHeight, half.Rgba, &error) || (fs::rename(temp, *single, ec), ec)) {
        fs::remove(temp, ec);
        VLLog("[VLTheming] error writing image data in resizeThemeImage:");
        return;
    }
    VLLog("[VLTheming] background resize of image %s", doubleLocal->c_str());
    // The double file goes only once the single one is in place, so getImageFromPath() finds the
    // single one first next time; the double one can still be extracted from the archive.
    fs::remove(*doubleLocal, ec);
    if (ec) VLLog("[VLTheming] error while deleting theme image %s with %s", doublePath.c_str(), ec.message().c_str());
}
