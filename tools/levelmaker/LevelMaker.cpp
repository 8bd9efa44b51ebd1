#include "tools/levelmaker/LevelMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "content/ContentNames.h"
#include "engine/Display/GradientBackground.h"
#include "platform/host/OutputFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "tools/artmaker/Worlds.h"
#include "tools/levelmaker/ReferenceTimes.h"
#include "tools/levelmaker/SceneArt.h"

namespace LevelMaker {

namespace {

namespace N = ZellCore::ContentNames;
namespace Format = Quenby::LayerSystem::LevelFormat;
namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;
constexpr double BaseY = 500;
constexpr double StartX = 300;
constexpr double IntroRun = 6000;
constexpr double MaxRise = 50;  // per 100 units
// Flat ground past the finish: the racer rolls on through the 4.5 s finish sequence at full speed.
constexpr double RunOut = 11000;
// A menu scene's camera scrolls on to x 23000 before it starts again, looking up to 900 ahead: its flat ground
// runs on past that with a wide view to spare.
constexpr double SceneRunOut = 22000;

class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    double Next() {  // [0, 1)
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) / double(1 << 24);
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint32_t state_;
};

std::string Num(double v) {
    // Plain decimal text with at most one decimal, no trailing zeros.
    const double r = std::nearbyint(v * 10) / 10;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", r == 0 ? 0.0 : r);
    std::string s = buffer;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Decimal text with at most `places` decimals, no trailing zeros.
std::string Num2(double v, int places = 2) {
    const double unit = std::pow(10.0, places);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, std::nearbyint(v * unit) / unit);
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Difficulty 0 .. 1 across a world, a step harder in each world.
double Difficulty(int world, int level) {
    if (level <= 0) return 0;
    return std::min(1.0, (level - 1) / 14.0 * 0.75 + (world - 1) * 0.08);
}

// The ground and the liquid are dressed this far below the terrain's bottom: past the view round a racer that
// has fallen through a pit and left the camera there.
constexpr double DressBelow = 1200;

// Every race level has one gap of this width: too wide to roll or bounce over, so a racer left to itself
// never finishes and no rating is had without the player.
constexpr double GapWidth = 1600;
// Ice keeps a racer's speed: the ice world's gaps are wider.
constexpr double IceGapWidth = 2000;

struct Feature {
    enum class Kind { Pit, Surface, Gate, Climb } What;
    double X;
    double Width;
    int Type = 0;
};

std::vector<SurfacePoint> Profile(int world, int level, double length, const std::vector<Feature>& features, Random& random) {
    const double d = Difficulty(world, level);
    const double a1 = 50 + 190 * d, a2 = 15 + 55 * d;
    const double f1 = random.Range(520, 900), f2 = random.Range(200, 280);
    const double p1 = random.Range(0, 2 * Pi), p2 = random.Range(0, 2 * Pi);
    std::vector<SurfacePoint> points;
    const double end = length + (level > 0 ? RunOut : SceneRunOut);
    for (double x = -1200; x <= end; x += PointSpacing) {
        double y = BaseY + a1 * std::sin(x / f1 + p1) + a2 * std::sin(x / f2 + p2);
        // Flat start and finish areas.
        const double calm = Smooth((x - (StartX + 300)) / 600) * (1 - Smooth((x - (length - 400)) / 400));
        y = BaseY + (y - BaseY) * calm;
        points.push_back({x, y, 0});
    }
    auto indexOf = [&](double x) { return int(std::lround((x + 1200) / PointSpacing)); };
    for (const Feature& f : features) {
        const int i0 = indexOf(f.X), i1 = indexOf(f.X + f.Width);
        switch (f.What) {
        case Feature::Kind::Pit:
            // A kicker up to the lip, then the far bank a little lower.
            for (int k = 1; k <= 3 && i0 - k >= 0; ++k) points[size_t(i0 - k)].Y = points[size_t(i0)].Y + 35.0 * (k - 1);
            points[size_t(i0)].Y -= 35;
            for (int i = i0 + 1; i <= i1 + 2 && i < int(points.size()); ++i) points[size_t(i)].Y = points[size_t(i0)].Y + 60;
            break;
        case Feature::Kind::Gate:
            for (int i = i0 - 3; i <= i1 + 3; ++i) points[size_t(i)].Y = points[size_t(i0 - 3)].Y;
            break;
        case Feature::Kind::Climb:
            for (int i = i0; i <= i1; ++i) points[size_t(i)].Y = points[size_t(i0)].Y - MaxRise * 0.9 * (i - i0);
            for (int i = i1 + 1; i < std::min(int(points.size()), i1 + 6); ++i) points[size_t(i)].Y = points[size_t(i1)].Y;
            break;
        case Feature::Kind::Surface:
            for (int i = i0; i < i1; ++i) points[size_t(i)].Type = f.Type;
            break;
        }
    }
    // Keep every slope climbable, walking outwards from the start.
    const int start = indexOf(StartX);
    for (int i = start + 1; i < int(points.size()); ++i)
        points[size_t(i)].Y = std::clamp(points[size_t(i)].Y, points[size_t(i - 1)].Y - MaxRise, points[size_t(i - 1)].Y + MaxRise * 1.2);
    for (int i = start - 1; i >= 0; --i)
        points[size_t(i)].Y = std::clamp(points[size_t(i)].Y, points[size_t(i + 1)].Y - MaxRise, points[size_t(i + 1)].Y + MaxRise);
    for (auto& p : points) p.Y = std::nearbyint(std::clamp(p.Y, 150.0, 850.0));
    return points;
}

// Where the features go: spaced along the level, harder levels get more and wider pits.
std::vector<Feature> Features(int world, int level, double length, Random& random) {
    std::vector<Feature> out;
    if (level <= 0) return out;
    const double d = Difficulty(world, level);
    double x = 1800;
    int index = 0;
    while (x < length - 900) {
        Feature f{Feature::Kind::Surface, std::round(x / 100) * 100, 0};
        const double roll = random.Next();
        const bool pitsAllowed = level >= 3;
        if (pitsAllowed && roll < 0.25 + 0.35 * d) {
            f.What = Feature::Kind::Pit;
            f.Width = std::round((150 + 250 * d * random.Range(0.7, 1.0)) / 100) * 100;
        } else if (level >= 7 && roll < 0.7 && index % 3 == 1) {
            f.What = Feature::Kind::Gate;
            f.Width = 200;
        } else if (roll < 0.8) {
            f.What = Feature::Kind::Surface;
            f.Width = 500 + 300 * random.Next();
            f.Width = std::round(f.Width / 100) * 100;
            static const int types[5] = {0, 4, 3, 1, 4};  // world 1: mud, 2: metal, 3: ice, 4: mud
            f.Type = level >= 2 ? types[world] : 0;
            if (world == 4 && index % 2 == 1) f.Type = 1;
        } else {
            f.What = Feature::Kind::Climb;
            f.Width = 300 + 100 * std::floor(3 * d);
        }
        if (f.What != Feature::Kind::Surface || f.Type != 0) out.push_back(f);
        x += f.Width + random.Range(650, 1000) - 250 * d;
        ++index;
    }
    // The gap the racer must thrust across.
    {
        const double gapX = std::round(length * (0.3 + 0.05 * (level % 3)) / 100) * 100;
        const double width = world == 3 ? IceGapWidth : GapWidth;
        std::erase_if(out, [&](const Feature& f) { return f.X < gapX + width + 900 && f.X + f.Width > gapX - 900; });
        out.push_back({Feature::Kind::Pit, gapX, width});
        std::sort(out.begin(), out.end(), [](const Feature& a, const Feature& b) { return a.X < b.X; });
    }
    // The racer rolls through the intro to about x 3700 before the player can thrust: no pit opens there, where
    // it would be met before the thrust has risen.
    {
        constexpr double ControlFrom = 3500, ControlRisen = 3900;
        std::erase_if(out, [](const Feature& f) { return f.What == Feature::Kind::Pit && f.X >= ControlFrom && f.X < ControlRisen; });
    }
    return out;
}

void SplitRuns(LevelPlan& plan, const std::vector<SurfacePoint>& points, const std::vector<Feature>& features) {
    GroundRun run;
    for (const SurfacePoint& p : points) {
        const auto pit = std::find_if(features.begin(), features.end(), [&](const Feature& f) {
            return f.What == Feature::Kind::Pit && p.X > f.X + 1 && p.X < f.X + f.Width - 1;
        });
        if (pit != features.end()) {
            if (!run.Points.empty()) {
                plan.Runs.push_back(run);
                run.Points.clear();
            }
            continue;
        }
        run.Points.push_back(p);
    }
    if (!run.Points.empty()) plan.Runs.push_back(run);
    for (const Feature& f : features) {
        if (f.What != Feature::Kind::Pit) continue;
        const double lip = std::max(SurfaceAt(plan, f.X - 1), SurfaceAt(plan, f.X + f.Width + 1));
        plan.Pits.push_back({f.X, f.X + f.Width, lip + 220});
    }
}

bool TreeFreeAt(const LevelPlan& plan, double x) {
    for (const auto& [from, to] : plan.TreeFree)
        if (from <= x && x <= to) return true;
    return false;
}

bool OverPit(const LevelPlan& plan, double x, double margin) {
    return std::any_of(plan.Pits.begin(), plan.Pits.end(),
                       [&](const Pit& p) { return x > p.Left - margin && x < p.Right + margin; });
}

// Within margin of a pit, gate or climb.
bool NearFeature(const std::vector<Feature>& features, double x, double margin) {
    return std::any_of(features.begin(), features.end(), [&](const Feature& f) {
        return f.What != Feature::Kind::Surface && x > f.X - margin && x < f.X + f.Width + margin;
    });
}

void PlaceObjects(LevelPlan& plan, const std::vector<Feature>& features, Random& random) {
    namespace K = ZellCore::ContentNames;
    const double d = Difficulty(plan.World, plan.Level);
    auto add = [&](const char* kind, double x, double y, std::vector<std::pair<std::string, double>> props = {}) {
        plan.Objects.push_back({kind, std::nearbyint(x), std::nearbyint(y), std::move(props)});
    };
    // Coins on the racing line: short rows on the ground, arcs over the pits.
    for (double x = 900; x < plan.Length - 300; x += random.Range(900, 1400)) {
        if (OverPit(plan, x, 350)) continue;
        for (int i = 0; i < 5; ++i) add(K::KindSpinningPickup, x + i * 60, SurfaceAt(plan, x + i * 60) - 80);
    }
    for (const Pit& pit : plan.Pits) {
        const double top = std::min(SurfaceAt(plan, pit.Left - 1), SurfaceAt(plan, pit.Right + 1)) - 120;
        for (int i = 0; i <= 4; ++i) {
            const double t = i / 4.0, x = pit.Left + (pit.Right - pit.Left) * t;
            add(K::KindSpinningPickup, x, top - 140 * std::sin(Pi * t));
        }
    }
    // The three gems the results count: spread along the level, the later ones higher up.
    for (int i = 0; i < 3; ++i) {
        double x = plan.Length * (0.25 + 0.3 * i);
        while (OverPit(plan, x, 250)) x += 100;
        add(K::KindSparklePickup, x, SurfaceAt(plan, x) - 110 - 70 * i * d);
    }

    for (const Feature& f : features) {
        const double after = f.X + f.Width;
        switch (f.What) {
        case Feature::Kind::Pit:
            // A boost up towards the far bank; none before a gap, where it carried a racer left to itself
            // to within a few units of the far bank.
            if (f.Width >= 300 && f.Width < GapWidth) add(K::KindDirectionPickup, f.X - 350, SurfaceAt(plan, f.X - 350) - 60, {{"Angle", -0.35}});
            // A stepping stone in a wide pit; a gap has none.
            if (f.Width >= 400 && f.Width < GapWidth) add(K::KindFloatingBlock, (f.X + after) / 2, SurfaceAt(plan, f.X - 1) + 10, {{"Scale", 0.8}});
            break;
        case Feature::Kind::Gate:
            add(K::KindGapGate, f.X + f.Width / 2, SurfaceAt(plan, f.X) - 200, {{"Gap", 400}});
            break;
        case Feature::Kind::Climb:
            add(K::KindAirVent, f.X - 150, SurfaceAt(plan, f.X - 150) - 24, {{"Strength", 1}});
            break;
        case Feature::Kind::Surface:
            if (f.Type == 4 && plan.Level >= 4) add(K::KindDirectionPickup, after + 150, SurfaceAt(plan, after + 150) - 60, {{"Angle", 0}});
            break;
        }
    }
    // Obstacles between the features, more of them later in the world. Those in the air stand only over
    // level ground well away from pits, gates and climbs, where a racer that does not thrust stays low.
    auto calm = [&](double x, double margin) {
        if (NearFeature(features, x, margin)) return false;
        double low = SurfaceAt(plan, x), high = low;
        for (double at = x - 1200; at <= x + 400; at += 50) {
            low = std::min(low, SurfaceAt(plan, at));
            high = std::max(high, SurfaceAt(plan, at));
        }
        return high - low < 90;
    };
    auto calmNear = [&](double& x, double margin) {
        for (int tries = 0; tries < 20; ++tries, x += 100)
            if (calm(x, margin)) return true;
        return false;
    };
    const int obstacles = plan.Level <= 1 ? 0 : 1 + int(d * 6);
    for (int i = 0; i < obstacles; ++i) {
        double x = plan.Length * (0.15 + 0.7 * (i + random.Next() * 0.6) / obstacles);
        if (OverPit(plan, x, 500)) continue;
        const double s = SurfaceAt(plan, x);
        switch ((i + plan.Level) % 5) {
        case 0: add(K::KindSmashBlock, x, s - 48, {{"Upright", 1}}); break;
        case 1: add(random.Next() < 0.5 ? K::KindBumperA : K::KindBumperB, x, s - 30); break;
        case 2:
            if (plan.Level >= 6 && calmNear(x, 900))
                add(K::KindCountedObject, x, SurfaceAt(plan, x) - 330, {{"Phase", random.Range(0, 6.28)}, {"Speed", 1}});
            else add(K::KindSmashBlock, x, s - 48, {{"Upright", 1}});
            break;
        case 3:
            if (plan.World >= 2 && plan.Level >= 5)
                add(K::KindForceField, x, s - 340, {{"Strength", plan.Level % 2 ? 1.0 : -1.0}});
            else add(K::KindBumperA, x, s - 30);
            break;
        default:
            if (calmNear(x, 900)) add(K::KindFloatingBlock, x, SurfaceAt(plan, x) - 280, {{"Scale", 1}});
            break;
        }
    }
    // Mines hang high over level ground from level 5 on: they end a race that flies too high for no reason.
    const int mines = plan.Level < 5 ? 0 : 1 + int(d * 4);
    for (int i = 0; i < mines; ++i) {
        double x = plan.Length * (0.2 + 0.65 * (i + 0.5) / mines);
        if (calmNear(x, 1500)) add(K::KindPulsingPickup, x, SurfaceAt(plan, x) - 650);
    }
    // A power on the middle levels.
    static const char* powers[5] = {K::KindPickupA, K::KindPickupB, K::KindPickupC, K::KindPickupD, K::KindPickupE};
    if (plan.Level >= 4 && plan.Level % 2 == 0) {
        double x = plan.Length * 0.4;
        while (OverPit(plan, x, 300)) x += 100;
        add(powers[(plan.Level / 2 + plan.World) % 5], x, SurfaceAt(plan, x) - 90);
    }
}

std::string Container(const std::vector<std::pair<double, std::vector<std::string>>>& depths, int version) {
    std::ostringstream out;
    out << "<level>\n  <info version=\"" << version << "\"/>\n";
    for (const auto& [depth, records] : depths) {
        out << "  <depth value=\"" << Num2(depth) << "\">\n";
        for (const std::string& r : records) out << "    " << r << "\n";
        out << "  </depth>\n";
    }
    out << "</level>\n";
    return out.str();
}

// Placed sprites grouped by texture, five fields each, several to a line.
class AssetDepth {
public:
    void Add(const std::string& texture, double x, double y, double sx, double sy, double rotation, int effects = 0) {
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == texture; });
        if (it == groups_.end()) {
            groups_.push_back({texture, {}});
            it = groups_.end() - 1;
        }
        std::string scale = Num2(sx) == Num2(sy) ? Num2(sx) : Num2(sx) + "," + Num2(sy);
        // A turn to a ten-thousandth: a strip's end then lies within a hundredth of a unit of its segment's.
        it->second.push_back(Num(x) + " " + Num(y) + " " + scale + " " + Num2(rotation, 4) + " " + std::to_string(effects));
    }
    std::vector<std::string> Records() const {
        std::vector<std::string> out;
        for (const auto& [texture, items] : groups_) {
            out.push_back(std::string(Format::AssetHeaderKeyword) + " " + texture);
            for (size_t i = 0; i < items.size(); i += 5) {
                std::string line;
                for (size_t k = i; k < std::min(items.size(), i + 5); ++k) line += (k > i ? " " : "") + items[k];
                out.push_back(line);
            }
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> groups_;
};

std::string SurfaceTexture(int type, int world) {
    switch (type) {
    case 1: return N::TerrainSurfaceIce + std::to_string(world);
    case 3: return N::TerrainSurfaceMetal + std::to_string(world);
    case 4: return N::TerrainSurfaceMud + std::to_string(world);
    default: return N::TerrainSurface + std::to_string(world);
    }
}

// How far a segment's strip reaches past its end, where the surface bends by `turn` (the next segment's angle
// less this one's; over a crest it is positive): to where the two strips' outlines meet along their outer edge (the
// top over a crest, the bottom in a hollow), so that neither stands over or under the other's; in a hollow a strip
// laid half way between the two fills the ground below. Where the next segment's picture starts right at the bend
// (a pit's last segment), over a crest to the line across the outline's top there and `further` beyond it; in a
// hollow on under that picture.
constexpr double StripReach = 7;
double ReachPast(double turn, bool nextStartsAtBend = false, double further = 0) {
    const double half = N::SurfaceOutlineWidth / 2;
    if (nextStartsAtBend) return turn <= 0 ? StripReach : half * std::sin(turn) + further;
    return half * std::tan(std::abs(turn) / 2) + 0.5;
}

}  // namespace

double SurfaceAt(const LevelPlan& plan, double x) {
    for (const Pit& pit : plan.Pits)
        if (x > pit.Left && x < pit.Right) return pit.LiquidY;
    for (const GroundRun& run : plan.Runs) {
        const auto& p = run.Points;
        if (p.empty() || x < p.front().X || x > p.back().X) continue;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (x <= p[i + 1].X) return p[i].Y + (p[i + 1].Y - p[i].Y) * (x - p[i].X) / (p[i + 1].X - p[i].X);
        return p.back().Y;
    }
    return BaseY;
}

namespace {

// The highest and the lowest surface over x from a to b (the least and the greatest Y): the surface is straight
// between a run's points, so both are at an end or at a point between.
std::pair<double, double> SurfaceSpan(const LevelPlan& plan, double a, double b) {
    double high = std::min(SurfaceAt(plan, a), SurfaceAt(plan, b)), low = std::max(SurfaceAt(plan, a), SurfaceAt(plan, b));
    for (const GroundRun& run : plan.Runs)
        for (const SurfacePoint& p : run.Points)
            if (p.X > a && p.X < b) {
                high = std::min(high, p.Y);
                low = std::max(low, p.Y);
            }
    return {high, low};
}

LevelPlan Plan(int world, int level, double length, bool withFeatures, Random& random, std::vector<Feature> features = {}) {
    LevelPlan plan;
    plan.World = world;
    plan.Level = level;
    plan.Length = length;
    if (withFeatures) features = Features(world, level, plan.Length, random);
    SplitRuns(plan, Profile(world, level, plan.Length, features, random), features);
    plan.StartX = StartX;
    plan.StartY = SurfaceAt(plan, StartX) - 160;
    if (level > 0) PlaceObjects(plan, features, random);
    plan.HasSteps = (level == 1 && world == 1) || (level == 4 && world == 1) || (level == 1 && world > 1);
    return plan;
}

}  // namespace

LevelPlan PlanLevel(int world, int level) {
    Random random(uint32_t(world * 100 + level));
    // The racer drives on through the 3 s intro (about 6000 units) before the clock starts; after it a course
    // lasts from about 14 s (world 1, level 1) to 37 s (world 4, level 15) at the speed its obstacles allow.
    const double aim = 14 + 1.4 * (level - 1) + (world - 1), speed = 2000 - 40 * (level - 1) - 50 * (world - 1);
    LevelPlan plan = Plan(world, level, level > 0 ? std::nearbyint((IntroRun + aim * speed) / 100) * 100 : 4000, true, random);
    // The best rating's time is the race solver's time on the level.
    if (level > 0 && level <= N::LevelsPerWorld && world >= 1 && world <= N::WorldCount)
        plan.ReferenceTime = ReferenceTimes[world - 1][level - 1];
    return plan;
}

LevelPlan PlanShortCourse(int world, int level, double raceRun, double referenceTime, bool endsInAPit) {
    if (world < 1 || world > N::WorldCount || level < 1 || level > N::LevelsPerWorld || !(raceRun > 0) || !(referenceTime > 0))
        throw std::invalid_argument("a short course needs a world, a level, a run and a reference time");
    Random random(uint32_t(world * 100 + level));
    const double length = std::nearbyint((IntroRun + raceRun) / 100) * 100;
    // The pit opens a little after the clock starts and reaches past the finish: wider than any racer flies.
    std::vector<Feature> pit;
    if (endsInAPit) pit.push_back({Feature::Kind::Pit, IntroRun + 300, std::nearbyint((raceRun + RunOut / 2) / 100) * 100});
    LevelPlan plan = Plan(world, level, length, false, random, pit);
    plan.ReferenceTime = referenceTime;
    return plan;
}

std::string TerrainFile(const LevelPlan& plan) {
    std::vector<std::string> records;
    auto piece = [&](const std::vector<SurfacePoint>& top, int type) {
        std::string r = "0 (1,1)";
        auto point = [&r](double x, double y) {
            r.append(" (").append(Num(x)).append(",").append(Num(y)).append(")");
        };
        for (const SurfacePoint& p : top) point(p.X, p.Y);
        point(top.back().X, GroundBottom);
        point(top.front().X, GroundBottom);
        r.append(" ").append(Format::TerrainTypesMarker);
        // One type per convex polygon; the reader drops what the partition does not need.
        for (int i = 0; i < 24; ++i) r.append(" ").append(std::to_string(type));
        records.push_back(r);
    };
    for (const GroundRun& run : plan.Runs) {
        // Pieces of at most twelve segments, cut where the surface type changes.
        std::vector<SurfacePoint> top{run.Points.front()};
        for (size_t i = 1; i < run.Points.size(); ++i) {
            top.push_back(run.Points[i]);
            const bool last = i + 1 == run.Points.size();
            const bool typeChange = !last && run.Points[i].Type != top.front().Type;
            if (last || typeChange || int(top.size()) > SegmentsPerPiece) {
                piece(top, top.front().Type);
                top = {run.Points[i]};
            }
        }
    }
    for (const Pit& pit : plan.Pits) piece({{pit.Left, pit.LiquidY, 2}, {pit.Right, pit.LiquidY, 2}}, 2);
    return Container({{1.0, records}}, 3);
}

std::string AssetFile(const LevelPlan& plan) {
    const int w = plan.World;
    const double right = plan.Runs.empty() ? plan.Length : plan.Runs.back().Points.back().X;
    AssetDepth ground, hills, mountains, clouds, haze;
    const std::string world = std::to_string(w);
    const double bottom = GroundBottom + DressBelow;
    // A plain picture stretched over the rectangle from (x0, y0) to (x1, y1).
    auto plain = [&](const std::string& picture, double x0, double y0, double x1, double y1) {
        ground.Add(picture, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / N::PlainTileSize, (y1 - y0) / N::PlainTileSize, 0);
    };
    Random rocks(uint32_t(w * 1000 + plan.Level * 7 + 5));
    for (const GroundRun& run : plan.Runs) {
        const double x0 = run.Points.front().X, x1 = run.Points.back().X;
        // The ground's shade in narrow columns, each's top just under the surface over it: the shade follows the
        // surface, and the surface strips cover where a column's top meets the surface.
        for (double c = x0; c < x1 - 1; c += N::GroundColumnWidth) {
            const double c1 = std::min(x1, c + N::GroundColumnWidth);
            ground.Add(N::TerrainGround + world, (c + c1) / 2, SurfaceSpan(plan, c, c1).second + 2 + N::GroundColumnHeight / 2.0,
                       (c1 - c + 1) / N::GroundColumnWidth, 1, 0);
        }
        // Under the shade the deep ground down to the bottom, in pieces narrow enough that each reaches up under
        // the shade's end everywhere above it.
        constexpr double Piece = 256;
        for (double c = x0; c < x1 - 1; c += Piece) {
            const double c1 = std::min(x1, c + Piece);
            plain(N::TerrainGroundDeep + world, c, SurfaceSpan(plan, c, c1).first + N::GroundColumnHeight - 32, c1 + 1, bottom);
        }
        // Rocks, one in a cell of a grid over the ground, clear of the surface strips and of a pit's sides.
        constexpr double Cell = 160, Clear = 60;
        for (double cx = x0; cx < x1; cx += Cell)
            for (double cy = 0; cy < bottom; cy += Cell) {
                const double x = cx + rocks.Range(0, Cell), y = cy + rocks.Range(0, Cell), scale = rocks.Range(0.7, 1.2);
                const bool flip = rocks.Next() < 0.5;
                const double half = N::RocksWidth * scale / 2, below = N::RocksHeight * scale / 2;
                if (x - half < x0 + Clear || x + half > x1 - Clear || y + below > bottom) continue;
                if (y - below < SurfaceSpan(plan, x - half, x + half).second + N::SurfaceStripHeight) continue;
                ground.Add(N::TerrainGround + world + N::TerrainGroundRocks, x, y, scale, scale, 0, flip);
            }
        // Surface strips along every segment; the segment at a pit's side whole to the pit's corner, and a segment
        // of another surface where it meets grass thinning out into the grass.
        const bool pitBefore = std::any_of(plan.Pits.begin(), plan.Pits.end(), [&](const Pit& p) { return p.Right == x0; });
        const bool pitAfter = std::any_of(plan.Pits.begin(), plan.Pits.end(), [&](const Pit& p) { return p.Left == x1; });
        const size_t last = run.Points.size() - 2;
        const auto& points = run.Points;
        auto angleOf = [&](size_t i) { return std::atan2(points[i + 1].Y - points[i].Y, points[i + 1].X - points[i].X); };
        // The rise of a pit's segment as its picture is drawn.
        auto lipRise = [&](size_t i) {
            const double dy = (points[i + 1].Y - points[i].Y) * (i == 0 ? -1 : 1);
            return std::clamp(std::nearbyint(dy / N::SurfaceLipStep) * N::SurfaceLipStep, double(-N::SurfaceLipRise), double(N::SurfaceLipRise));
        };
        auto isLip = [&](size_t i) { return (pitAfter && i == last) || (pitBefore && i == 0); };
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const SurfacePoint& a = points[i];
            const SurfacePoint& b = points[i + 1];
            const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy), angle = angleOf(i);
            const bool lipAfter = pitAfter && i == last, lipBefore = pitBefore && i == 0;
            if (lipAfter || lipBefore) {
                if (a.Type != 0 || (lipAfter && lipBefore)) throw std::logic_error("a pit's side is dressed only on grass ground of two segments or more");
                // The picture's corner on the pit's: it stands SurfaceLipCorner from the picture's left, or from its
                // right when mirrored, and the picture turns about its centre.
                const SurfacePoint& corner = lipAfter ? b : a;
                const double across = (N::SurfaceLipWidth / 2.0 - N::SurfaceLipCorner) * (lipAfter ? 1 : -1);
                const double down = N::SurfaceStripHeight / 2.0 - N::SurfaceLine;
                const double rise = lipRise(i);
                ground.Add(N::SurfaceLip(w, int(rise)), corner.X + std::cos(angle) * across - std::sin(angle) * down,
                           corner.Y + std::sin(angle) * across + std::cos(angle) * down, 1, 1, angle, lipAfter ? 0 : 1);
                continue;
            }
            // How far the strip reaches past each end: see ReachPast. A pit's segment's picture starts its strip at the
            // length of its drawn rise from the corner, which may fall short of the bend.
            auto reach = [&](size_t next, double turn) {
                if (!isLip(next)) return ReachPast(turn);
                const double drawn = std::hypot(100.0, lipRise(next)), real = std::hypot(points[next + 1].X - points[next].X, points[next + 1].Y - points[next].Y);
                return ReachPast(turn, true, std::max(0.0, real - drawn) + 0.5);
            };
            const double before = i > 0 ? reach(i - 1, angle - angleOf(i - 1)) : StripReach;
            const double after = i + 2 < points.size() ? reach(i + 1, angleOf(i + 1) - angle) : StripReach;
            const double offset = N::SurfaceStripHeight / 2.0 - N::SurfaceLine, along = (after - before) / 2;
            std::string texture = SurfaceTexture(a.Type, w);
            int effects = 0;
            if (a.Type != 0 && i + 2 < points.size() && b.Type == 0) {
                texture = N::SurfaceMeetingGrass(texture);
            } else if (a.Type != 0 && i > 0 && points[i - 1].Type == 0) {
                texture = N::SurfaceMeetingGrass(texture);
                effects = 1;
            }
            ground.Add(texture, (a.X + b.X) / 2 + std::cos(angle) * along - std::sin(angle) * offset,
                       (a.Y + b.Y) / 2 + std::sin(angle) * along + std::cos(angle) * offset, (len + before + after) / N::SurfaceStripWidth, 1,
                       angle, effects);
            // In a hollow before another strip, the strip half way between: wide enough for the gap between the two
            // strips' ends all the way down.
            if (i + 2 < points.size() && !isLip(i + 1) && angleOf(i + 1) < angle) {
                const double half = (angle + angleOf(i + 1)) / 2, turn = angle - angleOf(i + 1);
                const double width = 2 * (N::SurfaceStripHeight * std::tan(turn / 2) + StripReach);
                ground.Add(N::SurfaceInHollow(SurfaceTexture(b.Type == a.Type ? a.Type : 0, w)), b.X - std::sin(half) * offset,
                           b.Y + std::cos(half) * offset, width / N::SurfaceStripWidth, 1, half);
            }
        }
    }
    // Over every crest the outline again, on each side up to the bend (see CrestOutlineLength).
    for (const GroundRun& run : plan.Runs)
        for (size_t i = 1; i + 1 < run.Points.size(); ++i) {
            const SurfacePoint &a = run.Points[i - 1], &b = run.Points[i], &c = run.Points[i + 1];
            const double in = std::atan2(b.Y - a.Y, b.X - a.X), out = std::atan2(c.Y - b.Y, c.X - b.X);
            if (out <= in) continue;
            for (const double angle : {in + Pi, out}) {
                const double along = N::CrestOutlineLength / 2;
                ground.Add(N::TerrainWallLine, b.X + std::cos(angle) * along, b.Y + std::sin(angle) * along, N::CrestOutlineLength / N::PlainTileSize,
                           N::SurfaceOutlineWidth / N::PlainTileSize, angle == out ? out : in);
            }
        }
    // A pit: its liquid's surface from side to side in pictures of one width, the deep liquid below it down to
    // the bottom, and its two sides shaded and outlined from each bank's corner down.
    for (const Pit& pit : plan.Pits) {
        const double top = pit.LiquidY - 14, width = pit.Right - pit.Left;
        const int count = int(std::ceil(width / N::HazardTileWidth));
        for (int i = 0; i < count; ++i)
            ground.Add(N::TerrainHazard + world, pit.Left + width * (i + 0.5) / count, top + N::HazardTileHeight / 2.0,
                       (width / count + 2) / N::HazardTileWidth, 1, 0);
        plain(N::TerrainHazardDeep + world, pit.Left, top + N::HazardTileHeight - 2, pit.Right, bottom);
        for (const auto& [side, corner, effects] : {std::tuple{pit.Left, SurfaceAt(plan, pit.Left), 0}, {pit.Right, SurfaceAt(plan, pit.Right), 1}}) {
            // The shade from below the surface over its width, under the strips.
            const double from = effects ? side : side - N::PitWallWidth, shadeTop = SurfaceSpan(plan, from, from + N::PitWallWidth).second + 2;
            ground.Add(N::TerrainPitWall + world, from + N::PitWallWidth / 2.0, (shadeTop + bottom) / 2, 1, (bottom - shadeTop) / N::PitWallHeight, 0, effects);
            plain(N::TerrainWallLine, side - N::SurfaceOutlineWidth / 2, corner, side + N::SurfaceOutlineWidth / 2, bottom);
        }
    }
    // Props on the ground, away from pits and the start.
    Random random(uint32_t(w * 1000 + plan.Level * 7 + 3));
    for (double x = StartX + 500; x < right - 200; x += random.Range(260, 700)) {
        if (OverPit(plan, x, 200)) continue;
        const double s = SurfaceAt(plan, x);
        const bool tree = random.Next() < 0.55;
        if (tree && TreeFreeAt(plan, x)) {
            for (int i = 0; i < 3; ++i) random.Next();  // the tree's draws, so the props after it stay as they were
        } else if (tree) ground.Add(N::WorldTexture("Scenery", w, "prop_a"), x, s - 128 + 10, random.Range(0.8, 1.15), random.Range(0.8, 1.15), 0, random.Next() < 0.5);
        else ground.Add(N::WorldTexture("Scenery", w, "prop_b"), x, s - 48 + 12, random.Range(0.8, 1.2), 1, 0, random.Next() < 0.5);
    }
    ground.Add(N::WorldTexture("Scenery", w, "prop_c"), StartX - 120, SurfaceAt(plan, StartX - 120) - 64 + 8, 1, 1, 0);
    if (plan.Level > 0) ground.Add(N::FinishArch, plan.Length, SurfaceAt(plan, plan.Length) - 160 + 8, 1, 1, 0);
    // Parallax scenery: X is divided by the depth, Y is not.
    // The ridges' tops stand above the racing line; solid ground fills in below them. Their pictures stand side by
    // side, one picture width apart, each on its base.
    auto ridge = [&](AssetDepth& layer, const char* picture, const char* base, double depth, double y) {
        const double step = N::RidgeWidth;
        for (double x = std::floor(-1600 / depth) - step; x < (right + 1600) / depth + step; x += step) {
            layer.Add(N::WorldTexture("Scenery", w, picture), x, y, 1, 1, 0);
            layer.Add(N::WorldTexture("Scenery", w, base), x, y + 250 + 500, (step + N::PlainTileSize) / N::PlainTileSize, 63, 0);
        }
    };
    ridge(hills, "farhills2", "farhills2_base", 3, 470);
    ridge(mountains, "farhills1", "farhills1_base", 7, 380);
    for (double x = -300; x < (right + 1600) / 25 + 600; x += random.Range(300, 520)) {
        const std::string cloud = N::WorldTexture("Scenery", w, random.Next() < 0.5 ? "bgcloud1" : "bgcloud2");
        const double y = random.Range(-450, 120), scale = random.Range(0.8, 1.4);
        clouds.Add(cloud, x, y, scale, scale, 0, random.Next() < 0.5);
    }
    clouds.Add(N::WorldTexture("Scenery", w, "sunrays"), 0, -500, 4, 4, 0);
    for (double x = -1600 / 5.0 - 1000; x < (right + 1600) / 5 + 1000; x += 1000) haze.Add(N::WorldTexture("Scenery", w, "fogbank"), x, 700, 2, 1.5, 0);
    return Container({{25.0, clouds.Records()}, {7.0, mountains.Records()}, {5.0, haze.Records()}, {3.0, hills.Records()},
                      {1.0, ground.Records()}}, 5);
}

std::string ObjectFile(const LevelPlan& plan) {
    std::vector<std::string> records;
    for (const PlacedObject& o : plan.Objects) {
        std::string r = o.Kind + " " + Num(o.X) + "," + Num(o.Y);
        for (const auto& [key, value] : o.Properties) r += " " + key + " " + Num2(value);
        records.push_back(r);
    }
    return Container({{1.0, records}}, 2);
}

std::string ParticleFile(const LevelPlan& plan) {
    std::vector<std::string> records;
    const double right = plan.Length + 800;
    auto box = [&](const char* kind, double x, double y, double w, double h, double density, double size, const char* texture, int frames) {
        records.push_back(std::string(kind) + " " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h) + " " + Num2(density) + " " +
                          Num2(size) + " " + texture + " " + std::to_string(frames));
    };
    switch (plan.World) {
    case 1:
        for (double x = 1500; x < right - 1000; x += 2400) box(N::EffectBoxC, x, -200, 1200, 700, 0.2, 1, N::ParticleLeaf, 4);
        break;
    case 2: box(N::EffectBoxD, -600, -800, right + 1200, 1600, 0.15, 1, N::ParticleHaze, 1); break;
    case 3: box(N::EffectBoxD, -600, -800, right + 1200, 1600, 0.3, 1, N::ParticleSnow, 1); break;
    default:
        for (double x = 800; x < right - 800; x += 1600) box(N::EffectBoxB, x, 0, 1000, 500, 0.25, 1, N::ParticleEmber, 1);
        break;
    }
    if (plan.Level > 0) box(N::EffectBoxA, plan.Length - 300, SurfaceAt(plan, plan.Length) - 500, 600, 420, 0.3, 1, N::ParticleTwinkle, 1);
    return Container({{1.0, records}}, 1);
}

std::string ZoomFile(const LevelPlan& plan) {
    std::vector<std::string> records;
    for (const Pit& pit : plan.Pits)
        if (pit.Right - pit.Left >= 300)
            records.push_back(Num(pit.Left - 400) + " -900 " + Num(pit.Right - pit.Left + 800) + " 2200 0.85");
    return Container({{1.0, records}}, 1);
}

std::string SettingsFile(const LevelPlan& plan) {
    std::ostringstream out;
    out << "<" << N::SettingsElement << ">\n"
        << "  <" << N::SettingsStartElement << ">{X:" << Num(plan.StartX + N::SettingsStartOffsetX) << " Y:" << Num(plan.StartY) << "}</"
        << N::SettingsStartElement << ">\n"
        << "  <" << N::SettingsFinishElement << ">{X:" << Num(plan.Length) << " Y:" << Num(SurfaceAt(plan, plan.Length)) << "}</"
        << N::SettingsFinishElement << ">\n"
        << "  <" << N::SettingsTimeElement << ">" << Num2(plan.ReferenceTime) << "</" << N::SettingsTimeElement << ">\n"
        << "</" << N::SettingsElement << ">\n";
    return out.str();
}

std::string StepsFile(const LevelPlan& plan) {
    // World 1 opens with how to drive; level 4 shows the powers; the other worlds recall the basics.
    std::vector<int> steps = plan.World == 1 ? (plan.Level == 1 ? std::vector<int>{1, 2, 3} : std::vector<int>{4, 5})
                                             : std::vector<int>{1, 6};
    std::ostringstream out;
    out << "<steps>\n";
    for (int s : steps) out << "  <" << N::StepElement << ">step_" << s << "</" << N::StepElement << ">\n";
    out << "</steps>\n";
    return out.str();
}

std::string GradientFile(int world) {
    const ArtMaker::WorldLook look = ArtMaker::LookOf(world);
    auto c = [](double position, const ArtMaker::Colour& k) {
        return "  <color position=\"" + Num(position) + "\" r=\"" + std::to_string(int(std::lround(k.R * 255))) + "\" g=\"" +
               std::to_string(int(std::lround(k.G * 255))) + "\" b=\"" + std::to_string(int(std::lround(k.B * 255))) + "\" />\n";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gradient>\n  <bandoffset offset=\"0\" />\n" + c(-1400, look.SkyTop) +
           c(-100, look.SkyMiddle) + c(800, look.SkyBottom) + "</gradient>\n";
}

void WriteFile(const std::string& file, const std::string& text) {
    std::string why;
    if (!Platform::OutputFile::Write(file, text, &why)) throw std::runtime_error("cannot write " + file + ": " + why);
}

void WriteLevel(const LevelPlan& plan, const std::string& levelPath) {
    fs::create_directories(levelPath);
    auto write = [](const fs::path& file, const std::string& text) { WriteFile(file.string(), text); };
    const fs::path folder = levelPath;
    write(folder / Format::TerrainLayerFile, TerrainFile(plan));
    write(folder / Format::AssetLayerFile, AssetFile(plan));
    write(folder / Format::ParticleLayerFile, ParticleFile(plan));
    if (plan.Level > 0) {
        write(folder / Format::ObjectLayerFile, ObjectFile(plan));
        write(folder / Format::ZoomZoneLayerFile, ZoomFile(plan));
        write(levelPath + N::SettingsSuffix, SettingsFile(plan));
        if (plan.HasSteps) write(levelPath + N::StepsSuffix, StepsFile(plan));
    } else {
        // A menu scene has no objects or zoom zones; its files say so, so that a missing file is a fault.
        write(folder / Format::ObjectLayerFile, Container({{1.0, {}}}, 2));
        write(folder / Format::ZoomZoneLayerFile, Container({{1.0, {}}}, 1));
    }
    write(levelPath + Quenby::Display::GradientBackground::FileSuffix, GradientFile(plan.World));
}

int WriteAllLevels(const std::string& bundleRoot) {
    int count = 0;
    const std::string root = bundleRoot + "/";
    for (int world = 1; world <= N::WorldCount; ++world)
        for (int level = 1; level <= N::LevelsPerWorld; ++level, ++count)
            WriteLevel(PlanLevel(world, level), root + N::LevelPath(world, level));
    const std::pair<const char*, int> scenes[] = {{N::TitleScene, 1},     {N::BackdropScene, 1}, {N::WorldSelectScene, 3},
                                                  {N::InfoScene, 3},     {N::LinksScene, 4},
                                                  {N::ShopScene, 2},      {N::StartupScene, 4}};
    for (const auto& [name, world] : scenes) {
        LevelPlan plan = PlanLevel(world, 0);
        if (std::string(name) == N::InfoScene) plan.TreeFree = CreditSpans();
        WriteLevel(plan, root + N::LevelPathPrefix + name);
        ++count;
    }
    // Each world's level list over a scene of that world.
    for (int world = 1; world <= N::WorldCount; ++world, ++count)
        WriteLevel(PlanLevel(world, 0), root + N::LevelPathPrefix + N::LevelListScene(std::to_string(world)));
    WriteSceneArt(root + N::LevelPathPrefix);
    return count;
}

}  // namespace LevelMaker
