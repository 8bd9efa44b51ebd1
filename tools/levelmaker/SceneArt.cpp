#include "tools/levelmaker/SceneArt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "platform/foundation/RegularFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "tools/levelmaker/LevelMaker.h"

namespace LevelMaker {

namespace {

namespace N = ZellCore::ContentNames;
namespace F = ZellCore::FrontendNames;
namespace Format = Quenby::LayerSystem::LevelFormat;
constexpr double HillsWidth = 1024;  // the hills picture's width

struct Placed {
    std::string Texture;
    double X, Y, Scale;
};

std::string Record(const Placed& p) {
    char line[96];
    std::snprintf(line, sizeof line, "%g %g %g 0 0", p.X, p.Y, p.Scale);
    return line;
}

// One depth block: each sprite under its texture's header.
std::string DepthBlock(const char* depth, const std::vector<Placed>& sprites) {
    std::ostringstream out;
    out << "  <depth value=\"" << depth << "\">\n";
    for (const Placed& p : sprites) out << "    " << Format::AssetHeaderKeyword << " " << p.Texture << "\n    " << Record(p) << "\n";
    out << "  </depth>\n";
    return out.str();
}

// The credits along the scroll: the camera's target runs from x 0 to its rest at 14900, 650 units down.
// The lowest view, a phone's 320 points at zoom 0.3, reaches 160 / 0.3 units above the target; the plates
// hang a little below that edge, over the hills and above the ground, the last at the rest.
std::vector<Placed> CreditSprites() {
    constexpr double viewTop = 650.0 - 160.0 / 0.3, gap = 20.0;
    const double y = viewTop + gap + F::CreditHeight / 2.0;
    std::vector<Placed> credits;
    for (int i = 0; i < F::CreditCount; ++i) {
        const bool last = i + 1 == F::CreditCount;
        credits.push_back({F::Credit(i + 1), last ? 14900.0 : 600.0 + 2300.0 * i, y, 1.0});
    }
    return credits;
}

}  // namespace

std::vector<std::pair<double, double>> CreditSpans() {
    constexpr double treeHalfWidth = 192 * 1.15 / 2;  // the widest tree the level maker plants
    std::vector<std::pair<double, double>> spans;
    for (const Placed& p : CreditSprites()) {
        const double half = F::CreditWidth * p.Scale / 2 + treeHalfWidth;
        spans.emplace_back(p.X - half, p.X + half);
    }
    return spans;
}

std::string BackdropAssetFile() {
    // The camera glides to (0, 0); the burst goes off round (-25, -110), where the logo stays.
    std::string out = "<level>\n  <info version=\"5\"/>\n";
    out += DepthBlock("5", {{F::BackdropSun, 300, -190, 1}});
    out += DepthBlock("4", {{F::BackdropCloud, -360, -230, 1}, {F::BackdropCloud, 380, -20, 0.8}});
    // The hills side by side, one picture width apart, across all the glide shows of them.
    std::vector<Placed> hills;
    for (int k = -3; k <= 2; ++k) hills.push_back({F::BackdropHills, HillsWidth * k, 290, 1});
    out += DepthBlock("3", hills);
    out += DepthBlock("2", {{F::BackdropRacer, -300, 90, 1}});
    std::vector<Placed> stars;
    const double ring[8][2] = {{-300, -190}, {-160, -250}, {110, -250}, {250, -190}, {280, -40}, {130, 20}, {-180, 20}, {-330, -40}};
    for (const auto& at : ring) stars.push_back({F::BackdropStar, at[0], at[1], 0.8});
    out += DepthBlock("1.5", stars);
    out += DepthBlock("1", {{N::StartupLogo, -25, -110, 1}});
    return out + "</level>\n";
}

std::string WithCredits(const std::string& assetFile) {
    const std::string open = "<depth value=\"1\">";
    const size_t at = assetFile.find(open);
    const size_t close = at == std::string::npos ? std::string::npos : assetFile.find("  </depth>", at);
    if (close == std::string::npos) throw std::runtime_error("the information scene has no depth 1");
    std::string credits;
    for (const Placed& p : CreditSprites()) credits += "    " + std::string(Format::AssetHeaderKeyword) + " " + p.Texture + "\n    " + Record(p) + "\n";
    return assetFile.substr(0, close) + credits + assetFile.substr(close);
}

void WriteSceneArt(const std::string& levelsRoot) {
    WriteFile(levelsRoot + N::BackdropScene + "/" + Format::AssetLayerFile, BackdropAssetFile());
    const std::string info = levelsRoot + N::InfoScene + "/" + Format::AssetLayerFile;
    // The information scene's file was written just before, by this program: far below a level file's limit.
    std::string why;
    const std::optional<std::string> text = Platform::RegularFile::Read(info, MostLevelFileBytes, &why);
    if (!text) throw std::runtime_error(why.empty() ? "cannot read " + info + ": " + std::strerror(ENOENT) : why);
    WriteFile(info, WithCredits(*text));
}

}  // namespace LevelMaker
