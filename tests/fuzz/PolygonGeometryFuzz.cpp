// The decomposers and the clipper on any outline: the first byte splits the rest into a subject and a clip,
// each point two 16-bit coordinates in 1/64 m. Every decomposer gives pieces Box2D takes (ear clipping:
// within the vertex limit) or an error of the framework's kinds; the clipper gives finite outlines or one.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/SimplicialClipper.h"
#include "physics/common/decomposition/BayazitPartition.h"
#include "physics/common/decomposition/DelaunayPartition.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SeidelPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"

using namespace GirderPhysics::Common;
using namespace GirderPhysics::Common::Decomposition;

namespace {

// Bounds the work of one run. Points past the 48th are ignored, though their bytes still count as
// part of the subject's share of the input.
constexpr size_t MaxPoints = 48;

// Reads four bytes a point in the host's byte order, so a raw 64 becomes 1.0 and coordinates stay
// within -512 and just under 512. One to three bytes left at the end are dropped, and fewer than
// four bytes give an empty list.
VertexList Points(const uint8_t* data, size_t size) {
    VertexList points;
    for (size_t i = 0; i + 4 <= size && points.size() < MaxPoints; i += 4) {
        int16_t x, y;
        // The input has no alignment guarantee, so the two halves are copied out rather than read
        // through an int16_t pointer.
        std::memcpy(&x, data + i, 2);
        std::memcpy(&y, data + i + 2, 2);
        points.Add(Vector2(float(x) / 64, float(y) / 64));
    }
    return points;
}

// Runs one decomposer and judges its pieces. A framework exception counts as a valid refusal; an
// exception of another type escapes and ends the run. With checkBox2D false only the vertex limit
// is enforced. An empty result passes.
template <typename Run>
void ExpectPieces(Run run, bool checkBox2D) {
    std::vector<VertexList> pieces;
    try {
        pieces = run();
    } catch (const Corbel::Framework::Exception&) {
        return;
    }
    for (const VertexList& piece : pieces) {
        if (piece.Count() > GirderPhysics::Settings::MaxPolygonVertices) std::abort();
        if (checkBox2D && GirderPhysics::Collision::Shapes::PolygonShape::Problem(piece) != nullptr) std::abort();
    }
}

void ExpectFinite(const std::vector<VertexList>& outlines) {
    for (const VertexList& outline : outlines)
        for (Vector2 p : outline)
            if (!std::isfinite(p.X) || !std::isfinite(p.Y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte counts the subject's points, capped by the bytes present. With data[0] = 3
    // the subject takes 12 bytes, three points, and the clip starts at byte 13; with only 10 bytes
    // after the first, the subject gets two points and the clip is empty.
    const size_t split = std::min(size - 1, size_t(data[0]) * 4);
    const VertexList subject = Points(data + 1, split), clip = Points(data + 1 + split, size - 1 - split);
    // Works on a copy, so subject stays as it was read for the calls that follow.
    ExpectPieces([&] { VertexList v = subject; return BayazitPartition::ConvexPartition(v); }, true);
    ExpectPieces([&] { return SeidelPartition::ConvexPartition(subject, 0.001f, 1); }, true);
    ExpectPieces([&] { return SeidelPartition::TrapezoidPartition(subject, 0.001f, 2); }, true);
    ExpectPieces([&] { return DelaunayPartition::ConvexPartition(subject); }, true);
    ExpectPieces([&] { return SnipTriangulator::Triangulate(subject); }, true);
    ExpectPieces([&] { return std::vector<VertexList>(EarClippingPartition::ConvexPartition(subject)); }, false);
    for (ClipOperation operation : {ClipOperation::Intersection, ClipOperation::Union, ClipOperation::Difference}) {
        // Each operation has its own error and its own try, so a refusal of one still lets the
        // others run. The error's value is not judged, only the outlines.
        ClipError error;
        try {
            ExpectFinite(SimplicialClipper::Execute(subject, clip, operation, error));
        } catch (const Corbel::Framework::Exception&) {
        }
    }
    return 0;
}
