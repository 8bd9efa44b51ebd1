/*
 * Brackets a decomposition: Check and Weld prepare the outline, IsDegenerate tells whether
 * anything is left to cut, and KeepAccepted filters the pieces afterwards. The order counts, since
 * IsDegenerate expects an outline already welded.
 */
#include "physics/common/decomposition/DecompositionInput.h"

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"
#include "physics/collision/shapes/Shapes.h"

namespace GirderPhysics::Common::Decomposition {

namespace {

constexpr float WeldDistanceSquared = (0.5f * Settings::LinearSlop) * (0.5f * Settings::LinearSlop);

float SquaredDistance(Vector2 a, Vector2 b) {
    float dx = b.X - a.X, dy = b.Y - a.Y;
    return dx * dx + dy * dy;
}

}  // namespace

void DecompositionInput::Check(const VertexList& outline, bool simple, const char* name) {
    for (const Vector2& p : outline) RequireFinite(p, name);
    if (simple && outline.Count() >= 3 && !outline.IsSimple())
        throw Corbel::Framework::ArgumentException("The outline crosses itself.", name);
}

VertexList DecompositionInput::Weld(const VertexList& outline) {
    VertexList welded(outline.Count());
    for (const Vector2& p : outline)
        if (welded.empty() || SquaredDistance(welded.back(), p) >= WeldDistanceSquared) welded.Add(p);
    while (welded.Count() > 1 && SquaredDistance(welded.back(), welded.front()) < WeldDistanceSquared)
        welded.pop_back();
    return welded;
}

bool DecompositionInput::IsDegenerate(const VertexList& welded) {
    // Negated so that a NaN area also counts as degenerate.
    return welded.Count() < 3 || !(welded.GetArea() >= Settings::Epsilon);
}

std::vector<VertexList> DecompositionInput::KeepAccepted(std::vector<VertexList> pieces) {
    std::vector<VertexList> accepted;
    for (VertexList& piece : pieces) {
        // Cutting can leave new neighbours close together, so pieces are welded again, before the
        // count that welding may lower.
        piece = Weld(piece);
        if (piece.Count() < 3 || piece.Count() > Settings::MaxPolygonVertices) continue;
        piece.ForceCounterClockwise();
        if (Collision::Shapes::PolygonShape::Problem(piece) == nullptr) accepted.push_back(std::move(piece));
    }
    return accepted;
}

}  // namespace GirderPhysics::Common::Decomposition
