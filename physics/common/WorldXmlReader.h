#pragma once
// Fills a physics world from the world file's XML: the world is cleared, then gravity, shapes, fixture
// templates, bodies and joints are read in the file's order, references pointing back into earlier sections.
// Bad input is an error of the framework's kinds, never a crash: unknown shape, body or joint kinds, values
// the engine would refuse and references outside their lists all fail; what was added before stays. Until it
// returns, the bodies it has made are its own: a handler cannot discard them.
#include <cstddef>
#include <istream>
#include <memory>
#include <string>

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common {

class WorldXmlReader {
public:
    // The most a file may hold; more is a format error, raised before anything is made. The largest of the game's
    // levels (w2-14, its terrain's convex pieces, its objects and the racer) holds 624 bodies of one fixture each
    // and 2 joints, the benchmarks' racing world 3,609 bodies; the bounds are four and a half times that and
    // more (20,000 copies of one box took minutes to load and step).
    static constexpr size_t MostBodies = 16384;
    // Fixtures on all the bodies together; also the most shapes and fixture elements.
    static constexpr size_t MostFixtures = 65536;
    static constexpr size_t MostJoints = 16384;
    // The first step's work is in the fixtures that overlap where the file puts them (their boxes, with the
    // engine's margin): a contact, or at least a look, for each overlapping pair, and for each pair of two bodies
    // a look along one body's contacts. The bounds on the pairs a file starts with, all of them and those one
    // body takes part in with other bodies, keep its load and first step to seconds: in the release build 724
    // boxes in one place (261,726 pairs) took 1.1 s of CPU and 139 MB, 63 planks each over 4,034 circles 1.8 s;
    // the cost grows with the cube of a pile's size. What the world does once it runs (bodies falling into a
    // pile) is the world's own: the bounds keep no later step short.
    static constexpr size_t MostOverlaps = 262144;
    static constexpr size_t MostBodyOverlaps = 4096;
    // How many of each a document holds.
    struct Counts {
        size_t shapes = 0, fixtureElements = 0, bodies = 0, fixtures = 0, joints = 0;
    };
    // The first count beyond its bound, said as "16385 bodies, more than the 16384 a world file may hold", or
    // empty. The writer refuses what this refuses, so that every file it writes can be read.
    static std::string Excess(const Counts& counts);

    static void Deserialize(Dynamics::PhysicsWorld& world, std::istream& stream);
    // A new world with gravity (0, 0), filled from the document.
    static std::unique_ptr<Dynamics::PhysicsWorld> Deserialize(std::istream& stream);
};

}  // namespace GirderPhysics::Common
