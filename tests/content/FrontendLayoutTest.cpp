// The bundle's pictures as they lie over one another, on a phone (480 x 320 points, the half-size pictures)
// and a tablet (1024 x 768, the full-size ones): a locked world's lock over its number, and the information
// scene's credit plates where its asset file places them. Where the screens place their pictures is judged
// on the screens themselves (tests/game/layout).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "platform/image/ImageDecoder.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "tests/content/BundleScene.h"

namespace {

namespace N = ZellCore::ContentNames;
namespace F = ZellCore::FrontendNames;

struct Device {
    const char* Name;
    double W, H, Scale;  // points, and the display scale (2 on phones)
    bool Tablet() const { return Scale == 1.0; }
};
const Device Devices[] = {{"phone", 480, 320, 2}, {"tablet", 1024, 768, 1}};

struct Box {
    double X0, Y0, X1, Y1;
    bool Overlaps(const Box& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.X0 << ", " << b.Y0 << ") .. (" << b.X1 << ", " << b.Y1 << ")";
}

// A picture's size in points on the device, from its PNG header.
std::pair<double, double> Size(const Device& d, const std::string& name) {
    const std::string file = ContentTest::Bundle() + "/Content/Shared/" + name + (d.Tablet() ? "~hd.png" : ".png");
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_TRUE(in.good()) << file;
    auto be = [&](int at) { return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 | header[at + 3]; };
    return {double(be(16)), double(be(20))};
}

#define EXPECT_APART(a, b) EXPECT_FALSE((a).Overlaps(b)) << #a << " " << (a) << " and " << #b << " " << (b)

// A locked world's button with its shade drawn over it, both centred on one point: every mark of the world's
// number (a pixel of the button's inner disc, above the world's name, that is not the disc's colour) lies
// under the shade's opaque lock, so no part of the number shows beside it.
TEST(FrontendLayoutTest, ALockedWorldsNumberIsHiddenUnderItsLock) {
    auto decode = [](const Device& d, const std::string& name) {
        Platform::DecodedImage image;
        std::string error;
        const std::string file = ContentTest::Bundle() + "/Content/Shared/" + name + (d.Tablet() ? "~hd.png" : ".png");
        EXPECT_TRUE(Platform::ImageDecoder::DecodeFile(file, image, &error)) << error;
        return image;
    };
    for (const Device& d : Devices) {
        SCOPED_TRACE(d.Name);
        const Platform::DecodedImage lock = decode(d, N::WorldLocked);
        for (int world = 1; world <= N::WorldCount; ++world) {
            SCOPED_TRACE(world);
            const Platform::DecodedImage button = decode(d, F::WorldButtonPrefix + std::to_string(world));
            ASSERT_EQ(button.PixelWidth, lock.PixelWidth);
            ASSERT_EQ(button.PixelHeight, lock.PixelHeight);
            const int w = button.PixelWidth, h = button.PixelHeight;
            auto at = [&](const Platform::DecodedImage& image, int x, int y) { return &image.Rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
            const uint8_t* disc = at(button, w / 2, h / 5);
            int marks = 0, shown = 0;
            for (int y = 0; y < h * 2 / 3; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
                    if (dx * dx + dy * dy > 0.34 * 0.34 * w * w) continue;
                    const uint8_t* p = at(button, x, y);
                    if (std::abs(p[0] - disc[0]) + std::abs(p[1] - disc[1]) + std::abs(p[2] - disc[2]) < 24) continue;
                    ++marks;
                    if (at(lock, x, y)[3] < 250) ++shown;
                }
            EXPECT_GT(marks, w * h / 50);
            EXPECT_EQ(shown, 0) << "of " << marks;
        }
    }
}

// The sprites of one depth of a scene's asset file, as placed: centre and the two scale factors.
struct Sprite {
    std::string Name;
    double X, Y, ScaleX, ScaleY;
};
std::vector<Sprite> SpritesAt(const std::string& assetFile, const std::string& depth) {
    namespace Format = Quenby::LayerSystem::LevelFormat;
    std::ifstream in(assetFile);
    EXPECT_TRUE(in.good()) << assetFile;
    std::vector<Sprite> sprites;
    std::string name;
    bool inDepth = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "<depth") inDepth = line.find("\"" + depth + "\"") != std::string::npos;
        if (first == "<depth" || first == "</depth>" || !inDepth) continue;
        if (first == Format::AssetHeaderKeyword) {
            words >> name;
            continue;
        }
        // Records of five fields: x y scale (one factor, or x,y) rotation flip.
        std::istringstream records(line);
        for (std::string x, y, scale, rotation, flip; records >> x >> y >> scale >> rotation >> flip;) {
            const size_t comma = scale.find(',');
            const double sx = std::stod(scale.substr(0, comma)), sy = comma == std::string::npos ? sx : std::stod(scale.substr(comma + 1));
            sprites.push_back({name, std::stod(x), std::stod(y), sx, sy});
        }
    }
    return sprites;
}

// The information screen's credit plates, as its scene places them: the camera scrolls at 650 units down
// (zoom 0.6 / scale, so it sees half the screen height / zoom above and below) and rests at x 14900. Each
// plate lies whole within the view's height, the last within the view at the rest, and no prop of the
// plates' depth rises behind one. Scene units are full-size pixels.
TEST(FrontendLayoutTest, TheCreditPlatesLieWholeInTheInformationViewAndClearOfTheProps) {
    const auto sprites = SpritesAt(ContentTest::Bundle() + "/" + N::LevelPathPrefix + N::InfoScene + "/" +
                                       Quenby::LayerSystem::LevelFormat::AssetLayerFile, "1");
    const Device& fullSize = Devices[1];
    auto box = [&](const Sprite& s) {
        const auto [w, h] = Size(fullSize, s.Name);
        return Box{s.X - w * s.ScaleX / 2, s.Y - h * s.ScaleY / 2, s.X + w * s.ScaleX / 2, s.Y + h * s.ScaleY / 2};
    };
    std::vector<Sprite> plates, props;
    for (const Sprite& s : sprites) {
        if (s.Name.rfind(F::CreditPrefix, 0) == 0) plates.push_back(s);
        if (s.Name.rfind("Scenery/", 0) == 0) props.push_back(s);
    }
    ASSERT_EQ(plates.size(), size_t(F::CreditCount));
    ASSERT_FALSE(props.empty());
    for (const Sprite& plate : plates)
        for (const Sprite& prop : props) EXPECT_APART(box(plate), box(prop)) << plate.Name << " " << prop.Name;
    for (const Device& d : Devices) {
        SCOPED_TRACE(d.Name);
        const double zoom = 0.6 / d.Scale, halfW = d.W / 2 / zoom, halfH = d.H / 2 / zoom;
        const Box view{14900 - halfW, 650 - halfH, 14900 + halfW, 650 + halfH};
        for (const Sprite& p : plates) {
            SCOPED_TRACE(p.Name);
            EXPECT_GE(box(p).Y0, view.Y0) << box(p);
            EXPECT_LE(box(p).Y1, view.Y1) << box(p);
        }
        EXPECT_GE(box(plates.back()).X0, view.X0);
        EXPECT_LE(box(plates.back()).X1, view.X1);
    }
}

}  // namespace
