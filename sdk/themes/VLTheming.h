#pragma once
// The SDK's theme manager: opens the theme named by the session (a zip archive "NAME.vellumintheme" in the bundle,
// or an http(s) URL), extracts its files one at a time, when first asked for, into "vellumin_themes" in the Caches
// folder, finds images with their "@2x" variants, and reads the theme's skin descriptions (JSON ".ctd" files),
// colours, capabilities and built-in dialog pages. Theme paths, "theme://" sources included, must stay inside the
// theme folder: a path with a ".." part, an absolute path or a drive letter reads nothing.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLJson.h"

#include "platform/image/ImageDecoder.h"
#include "sdk/themes/VLZipArchive.h"

class VLUIDescription;
using VLThemeImage = std::shared_ptr<Platform::DecodedImage>;

struct VLThemeError {
    std::string domain;
    int code = 0;
    std::string description;
    std::string filePath;
};

struct VLColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const VLColor&) const = default;
};

struct VLRectF {
    float x = 0, y = 0, w = 0, h = 0;
};

class VLTheming {
public:
    static VLTheming& sharedInstance();
    static void releaseSharedInstance();
    // The Caches folder the theme root lives in ($XDG_CACHE_HOME when it is an absolute path, else ~/.cache; "zell" in
    // it), by default.
    static std::string cachesFolder();
    static void setCachesFolder(const std::string& path);
    // The device resolution as the theme sees it (0: from the device facts).
    void setDeviceResolutionForTesting(int resolution) { deviceIsDoubleResolution_ = resolution; }

    // ---- theme and files ----
    std::optional<std::string> setCurrentTheme(const std::string& name);
    const std::optional<std::string>& _currentTheme() const { return currentTheme_; }
    bool _currentThemeIsHttp() const { return currentThemeIsHttp_; }
    const std::string& _themeRootDirectory() const { return themeRootDirectory_; }
    std::string themeRootPath() const;
    std::optional<std::string> currentThemePath();
    std::optional<std::string> themePathWithDirectory(const std::optional<std::string>& name);
    bool isThemeAvailableLocally(const std::string& name);
    bool openZipTheme(const std::string& name, VLThemeError* error);
    bool unzipThemeItemToLocalStore(const std::string& entry, VLThemeError* error);
    void deleteFilesInFolder(const std::string& path);
    std::optional<std::string> getDataFromThemeForFilePath(const std::string& path, bool autoUnzip, bool reportErrors = true);
    // A theme path with no ".." part, not absolute, without a drive letter or control character.
    static bool isSafeThemePath(const std::string& path);

    // ---- images ----
    VLThemeImage getImageFromPath(const std::string& path);
    std::string at2xStringFromPath(const std::string& path) const;
    VLThemeImage doGetImageFromPaths(const std::vector<std::string>& paths);
    VLThemeImage doGetImageFromPath(const std::string& path, bool autoUnzip, bool reportErrors = true);
    bool deviceIsDoubleResolution();
    void resizeThemeImage(const std::string& singlePath, const std::string& doublePath);
    static Platform::DecodedImage resize2xImage(const Platform::DecodedImage& image);

    // ---- skin descriptions ----
    std::optional<VLJson> getSkinDescription(const std::string& name, bool reportErrors = true);
    void replaceSkinDescription(const std::string& name, const VLJson& description);
    std::optional<VLJson> getMasterDictionary();
    std::optional<VLColor> getMasterConfigTableBackgroundColour();
    std::optional<VLColor> getMasterConfigTableHeaderColour();
    std::optional<VLColor> getMasterConfigTableItemSeparatorColor();
    int getMasterConfigTableSeparatorStyle();
    int getMasterConfigTableHeaderHeight();
    int getMasterConfigScrollIndicatorStyle();
    std::optional<VLColor> uiColorFromString(const std::optional<std::string>& colour);
    std::optional<VLColor> uiColorFromRGBString(const std::optional<std::string>& hex);
    std::optional<VLColor> getMasterConfigShortcutColorFromId(const std::string& name);
    bool regularExpressionsSupported() const { return true; }
    static VLRectF dimensionsFromItem(const VLJson& item);
    std::optional<VLJson> itemForId(const std::optional<std::string>& id, const VLJson* skin);
    bool itemIsStretchy(const VLJson& skin);
    bool shouldAutorotateToInterfaceOrientationStockAnswer(int orientation);
    bool statusBarSkinInTheme();
    VLThemeImage getThemeBackgroundFromPath(const std::string& skin, const std::string& id);
    bool backgroundImageInTheme();
    VLThemeImage getIPadBackgroundImageForTheme();
    VLThemeImage getBackgroundImageForTheme(bool global);
    std::optional<std::string> themeCapsString();
    bool validateTheme(VLThemeError* error);

    // ---- built-in pages ----
    std::shared_ptr<VLUIDescription> uiDescriptionForElement(const VLJson& element, const std::string& type);
    std::shared_ptr<VLUIDescription> uiDescriptionForTwoButtonDialog(const std::string& title, const std::string& body,
                                                                     const std::string& button1, const std::string& button2);
    std::shared_ptr<VLUIDescription> uiDescriptionForOneButtonDialog(const std::string& title, const std::string& body,
                                                                     const std::string& button1);
    std::shared_ptr<VLUIDescription> uiDescriptionForSplashDialog();
    std::shared_ptr<VLUIDescription> uiDescriptionForPopup(const std::string& title, const std::string& body);
    std::shared_ptr<VLUIDescription> uiDescriptionForFullScreenSplashAsLandscape(bool landscape);
    std::shared_ptr<VLUIDescription> uiDescriptionForNoConnection();
    void addBackButttonBarToUiDescription(VLUIDescription* page);
    void addBadgeDescriptionWithValue(int value, const std::optional<std::string>& buttonId, VLUIDescription* page);

private:
    VLTheming() = default;
    std::shared_ptr<VLUIDescription> wrap(const VLJson& page);
    std::optional<std::string> localPathFor(const std::string& path);

    VLJsonHolder masterDictionary_;
    std::optional<std::string> currentTheme_;
    std::optional<std::string> currentThemePath_;
    bool currentThemeIsHttp_ = false;
    int deviceIsDoubleResolution_ = 0;
    std::map<std::string, VLJson> skinDescriptionCache_;
    std::optional<std::string> themeCapsCache_;
    std::unique_ptr<VLZipArchive> zipArchive_;
    std::string themeRootDirectory_;
};
