/*
 * Turns control points into ground: Smooth makes the outline, Partition cuts it into convex
 * polygons, and Rebuild gives each kept polygon a static body with the material of its type. Once
 * Rebuild has run with a world, Bodies, Polygons and PolygonTypes share one index, which
 * ApplyMaterial and GetPolygonType rely on to get from a body to its type. UpdateShape derives the
 * centre, bounds and BaseShape from the outline and has to run after the outline or Scale changes.
 * RecordText writes the fields in the order the text constructor reads them.
 */
#include "scene/TerrainSystem/TerrainPiece.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Physics/BodyTag.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/RecordText.h"
#include "scene/TerrainSystem/TerrainType.h"

namespace Quenby::TerrainSystem {

using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::FormatException;
using GirderPhysics::Collision::Shapes::PolygonShape;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::Decomposition::EarClippingPartition;
using GirderPhysics::Dynamics::BodyType;
using Physics::BodyTag;
using Physics::UnitConverter;
using Utilities::Parser;
namespace Format = LayerSystem::LevelFormat;

namespace {

float RoundTo(double value, double factor) { return static_cast<float>(std::nearbyint(value * factor) / factor); }

int32_t RoundToInt(float value) { return Utilities::TruncateToInt(std::nearbyint(value)); }

// A polygon's body position (the mean of its vertices, not the area centroid) and its vertices about it
// in simulation units.
TerrainPiece::VertexList LocalPolygon(const TerrainPiece::VertexList& polygon, TerrainPiece::Vector2& centre) {
    TerrainPiece::Vector2 sum(0.0f, 0.0f);
    for (const auto& v : polygon) sum = sum + v;
    centre = sum / static_cast<float>(polygon.Count());
    TerrainPiece::VertexList local(polygon.Count());
    for (const auto& v : polygon) local.Add(UnitConverter::ToSimUnits(v - centre));
    return local;
}

// Why the physics would refuse the polygon's fixture shape about its centre, or null; the shape, when asked for, in
// shape.
const char* FixtureShape(const TerrainPiece::VertexList& polygon, TerrainPiece::Vector2& centre,
                         std::optional<PolygonShape>* shape) {
    const TerrainPiece::VertexList local = LocalPolygon(polygon, centre);
    // A single non-finite vertex spoils the mean, so testing the centre covers them all before the
    // shape is judged.
    if (!std::isfinite(centre.X) || !std::isfinite(centre.Y)) return "A polygon vertex is not a finite point.";
    if (!shape) return PolygonShape::Problem(local);
    const char* problem = nullptr;
    *shape = PolygonShape::Made(local, 1.0f, problem);
    return problem;
}

// How many times the closed outline winds round the point, counted in double.
int WindingNumber(const TerrainPiece::VertexList& outline, double x, double y) {
    int winding = 0;
    for (int i = 0; i < outline.Count(); ++i) {
        const TerrainPiece::Vector2 a = outline[static_cast<size_t>(i)], b = outline.NextVertex(i);
        const double side = (double(b.X) - a.X) * (y - a.Y) - (x - a.X) * (double(b.Y) - a.Y);
        // An edge counts only when one end is at or below y and the other above it, so a vertex
        // exactly at y is not counted twice. For the square (0,0), (2,0), (2,2), (0,2) and the
        // point (1,1), only the edge from (2,0) to (2,2) counts, giving 1; drawn the other way
        // round, the square gives -1.
        if (a.Y <= y) {
            if (b.Y > y && side > 0) ++winding;
        } else if (b.Y <= y && side < 0) {
            --winding;
        }
    }
    return winding;
}

// An outline that touches itself without crossing can still go round some ground twice (the same square
// drawn two times over): a polygon cut there lies where the outline winds other than once.
bool CoversGroundTwice(const TerrainPiece::VertexList& outline, const std::vector<TerrainPiece::VertexList>& polygons) {
    for (const auto& polygon : polygons) {
        double x = 0, y = 0;
        for (const auto& v : polygon) {
            x += v.X;
            y += v.Y;
        }
        const double n = polygon.Count();
        // The outline may be drawn in either direction, hence the absolute value. A square drawn
        // twice gives 2, and a polygon lying outside the outline gives 0.
        if (std::abs(WindingNumber(outline, x / n, y / n)) != 1) return true;
    }
    return false;
}

std::shared_ptr<BodyTag> TerrainTag(const TerrainPiece::VertexList& polygon, int32_t code) {
    return std::make_shared<BodyTag>(Format::TerrainBodyTag, static_cast<float>(polygon.Count()), code);
}

}  // namespace

TerrainPiece::TerrainPiece(PhysicsWorld* world, int32_t steps, float scaleX, float scaleY)
    : World(world), SmoothingSteps(steps), Scale(scaleX, scaleY) {}

TerrainPiece::TerrainPiece(PhysicsWorld* world, const VertexList& vertices)
    : World(world), ControlPoints(vertices), Outline(vertices) {
    Rebuild(Outline);
}

TerrainPiece::TerrainPiece(PhysicsWorld* world, const TerrainPiece& source, int32_t steps, float scaleX, float scaleY)
    : World(world),
      ControlPoints(source.ControlPoints),
      Outline(source.Outline),
      PolygonTypes(source.PolygonTypes),
      SmoothingSteps(steps),
      Scale(scaleX, scaleY) {
    UpdateShape();
    Partition(Outline);
}

TerrainPiece::TerrainPiece(PhysicsWorld* world, const std::string& text, Vector2 offset) : World(world) {
    const auto fields = LayerSystem::SplitFields(text);
    SmoothingSteps = Parser::ParseInt(LayerSystem::FieldAt(fields, 0, "smoothing steps"));
    const Vector2 scale = LayerSystem::RecordScale(LayerSystem::FieldAt(fields, 1, "scale"), "scale");
    Scale = Vector2(RoundTo(scale.X, 1000.0), RoundTo(scale.Y, 1000.0));
    VertexList points;
    size_t i = 2;
    // Points run up to the types marker. In a record without one, the remaining fields are all
    // read as points, and the polygons get type 0.
    for (; i < fields.size() && fields[i] != Format::TerrainTypesMarker; ++i) {
        const Vector2 p = LayerSystem::RecordVector(fields[i], "control point");
        // Rounded before the offset is added, so the offset keeps its fraction: 12.6 with an
        // offset of 0.5 lands at 13.5.
        points.Add(Vector2(std::nearbyint(p.X), std::nearbyint(p.Y)) + offset);
    }
    if (points.Count() < MinControlPoints)
        throw FormatException("terrain record with " + std::to_string(points.Count()) + " control points (at least " +
                              std::to_string(MinControlPoints) + " needed)");
    for (++i; i < fields.size(); ++i)
        if (!fields[i].empty()) PolygonTypes.push_back(Parser::ParseInt(fields[i]));
    SetControlPoints(points);
    Smooth();
    // Ground other than the outline drawn is never kept: a crossing outline, or pieces that leave part of it out.
    if (!Outline.IsSimple()) throw FormatException("terrain outline crosses itself");
    Rebuild(Outline);
    const bool twice = CoversGroundTwice(Outline, Polygons);
    if (PartitionIncomplete || twice) {
        // No caller gets hold of a piece whose constructor throws, so its bodies have to leave the
        // world here. The crossing test above needs no such step, since it runs before Rebuild
        // makes any.
        if (World)
            for (Body* body : Bodies) World->RemoveBody(body);
        Bodies.clear();
        throw FormatException(twice ? "terrain outline crosses itself"
                                    : "terrain outline is not covered by the polygons ear clipping cut");
    }
}

// The selected and snap indices are not taken over; the copy starts with both at 0.
std::unique_ptr<TerrainPiece> TerrainPiece::Clone() const {
    return std::make_unique<TerrainPiece>(World, *this, SmoothingSteps, Scale.X, Scale.Y);
}

std::string TerrainPiece::RecordText(bool centred) const {
    std::string text = std::to_string(SmoothingSteps) + " " + Parser::FormatVector2(Scale) + " ";
    // Centred points lie about the origin, so the offset given when the record is read back
    // decides where the piece stands.
    for (const Vector2& p : ControlPoints)
        text += (centred ? Parser::FormatVector2(p - Centre) : Parser::FormatVector2Rounded(p)) + " ";
    text += std::string(Format::TerrainTypesMarker) + " ";
    for (int32_t type : PolygonTypes) text += std::to_string(type) + " ";
    return LayerSystem::TrimText(text);
}

std::string TerrainPiece::ToString() const { return RecordText(false); }

std::string TerrainPiece::ToTemplateString() const { return RecordText(true); }

void TerrainPiece::Smooth() {
    const int32_t n = ControlPoints.Count();
    // Each control point yields SmoothingSteps + 1 outline points: 12 of them allow 100 / 12 - 1 =
    // 7 steps, hence 96 points. The lowered value is stored because OutlineIndexOf and
    // ControlIndexOf calculate with it. More than 100 control points give -1 here, which is raised
    // to 0 below.
    if (n > 0) SmoothingSteps = std::min(SmoothingSteps, MaxOutlinePoints / n - 1);
    if (SmoothingSteps <= 0 || n == 0) {
        SmoothingSteps = std::max(SmoothingSteps, 0);
        Outline = VertexList(ControlPoints);
        UpdateShape();
        return;
    }
    const auto& c = ControlPoints;
    Outline.Clear();
    for (int32_t i = 0; i < n; ++i) {
        const Vector2 p0 = c[static_cast<size_t>(i == 0 ? n - 1 : i - 1)];
        const Vector2 p1 = c[static_cast<size_t>(i)];
        const Vector2 p2 = c[static_cast<size_t>((i + 1) % n)];
        const Vector2 p3 = c[static_cast<size_t>((i + 2) % n)];
        // The control point itself opens its stretch, so point i sits at i * (SmoothingSteps + 1),
        // as OutlineIndexOf expects.
        Outline.Add(p1);
        for (int32_t k = 1; k <= SmoothingSteps; ++k) {
            // Three steps give t = 0.25, 0.5 and 0.75; t = 1 is left out because it is the next
            // control point, added in the next round.
            const float t = static_cast<float>(k) / static_cast<float>(SmoothingSteps + 1);
            Outline.Add(Vector2::CatmullRom(p0, p1, p2, p3, t));
        }
    }
    UpdateShape();
}

struct TerrainPiece::PolygonBody {
    Vector2 centre;
    PolygonShape shape;
};

void TerrainPiece::Partition(const VertexList& outline) { Partition(outline, nullptr); }

void TerrainPiece::Partition(const VertexList& outline, std::vector<PolygonBody>* bodies) {
    if (bodies) bodies->clear();
    Polygons.clear();
    LostPolygons = 0;
    LostPolygonProblem = nullptr;
    auto pieces = EarClippingPartition::ConvexPartition(outline);
    double covered = 0.0;
    for (const VertexList& piece : pieces) covered += piece.GetArea();
    const double area = outline.GetArea();
    // The tolerance grows with the outline and has a small fixed part for tiny ones: an area of
    // 10000 may be off by 10.001.
    PartitionIncomplete = pieces.Incomplete || std::fabs(covered - area) > 1e-3 * area + 1e-3;
    if (bodies) bodies->reserve(pieces.size());
    for (VertexList& piece : pieces) {
        Vector2 centre;
        std::optional<PolygonShape> shape;
        const char* problem = FixtureShape(piece, centre, bodies ? &shape : nullptr);
        if (problem) {
            // The lost polygon takes its type with it, so the others keep theirs.
            if (Polygons.size() < PolygonTypes.size())
                PolygonTypes.erase(PolygonTypes.begin() + static_cast<std::ptrdiff_t>(Polygons.size()));
            ++LostPolygons;
            LostPolygonProblem = problem;
            continue;
        }
        // Both lists grow together, so Rebuild can pair shape i with polygon i.
        if (bodies) bodies->push_back({centre, std::move(*shape)});
        Polygons.push_back(std::move(piece));
    }
    SyncPolygonTypes();
}

void TerrainPiece::SyncPolygonTypes() {
    // Types 3 and 1 with four polygons become 3, 1, 0, 0; with one polygon only the 3 stays.
    PolygonTypes.resize(Polygons.size(), 0);
}

void TerrainPiece::Rebuild(const VertexList& outline) {
    const VertexList copy = outline;  // outline may be Outline itself
    Outline = copy;
    // Only the list is emptied. Bodies still in the world have to be removed before this call, or
    // they would stay there with no piece knowing them.
    Bodies.clear();
    std::vector<PolygonBody> shapes;
    Partition(copy, &shapes);

    // Partition kept only polygons the physics accepts, so making their bodies cannot fail half-way.
    if (World) {
        for (size_t i = 0; i < Polygons.size(); ++i) {
            const Vector2 centre = shapes[i].centre;
            // The body sits at the same mean its shape's vertices are measured from, which puts
            // the polygon back in its place.
            Body* body = BodyBuilder::CreateBodyAt(*World, UnitConverter::ToSimUnits(centre), TerrainTag(Polygons[i], 0));
            body->SetBodyType(BodyType::Static);
            body->CreateFixture(shapes[i].shape);
            // Has to come before ApplyMaterial, which finds the polygon by the body's place in
            // Bodies and throws for a body not listed.
            Bodies.push_back(body);
            ApplyMaterial(PolygonTypes[i], body);
        }
    }
    UpdateShape();
}

void TerrainPiece::ApplyMaterial(int32_t type, Body* body) {
    auto it = std::find(Bodies.begin(), Bodies.end(), body);
    if (it == Bodies.end()) throw ArgumentOutOfRangeException("body", "The body is not part of this terrain piece.");
    const size_t index = static_cast<size_t>(it - Bodies.begin());
    // Stored before the material is looked up, so a type without a material is still written by
    // RecordText.
    PolygonTypes[index] = type;
    const auto material = MaterialOf(type);
    if (!material) return;
    body->SetFriction(material->Friction);
    body->SetRestitution(material->Restitution);
    if (material->TagCode) body->UserData = TerrainTag(Polygons[index], *material->TagCode);
}

int32_t TerrainPiece::GetPolygonType(const Body* body) const {
    auto it = std::find(Bodies.begin(), Bodies.end(), body);
    if (it == Bodies.end()) throw ArgumentOutOfRangeException("body", "The body is not part of this terrain piece.");
    return PolygonTypes[static_cast<size_t>(it - Bodies.begin())];
}

void TerrainPiece::UpdateShape() {
    Centre = Outline.Count() >= 3 ? Outline.GetCentroid() : Vector2(0.0f, 0.0f);
    if (!std::isfinite(Centre.X) || !std::isfinite(Centre.Y)) {
        // An outline without area has no centroid: its points' mean stands in.
        Vector2 sum(0.0f, 0.0f);
        for (const Vector2& v : Outline) sum = sum + v;
        Centre = Outline.Count() > 0 ? sum / static_cast<float>(Outline.Count()) : Vector2(0.0f, 0.0f);
    }
    BaseShape.clear();
    // Measured from the centre and starting at 0, Left never rises above 0 and Right never falls
    // below it, so no point can widen both and the else is enough. Offsets of -12.6 and 12.4 give
    // -13 and 12, a width of 25.
    Left = Right = Top = Bottom = 0;
    for (const Vector2& v : Outline) {
        const Vector2 d = v - Centre;
        BaseShape.push_back(Vector2::Divide(d, Scale));
        if (d.X < static_cast<float>(Left)) Left = RoundToInt(d.X);
        else if (d.X > static_cast<float>(Right)) Right = RoundToInt(d.X);
        if (d.Y < static_cast<float>(Top)) Top = RoundToInt(d.Y);
        else if (d.Y > static_cast<float>(Bottom)) Bottom = RoundToInt(d.Y);
    }
    Width = Right - Left;
    Height = Bottom - Top;
    // Rounding the centre once and moving both edges by it keeps Right - Left equal to Width: a
    // centre at 100.2 turns -13 and 12 into 87 and 112.
    const int32_t cx = RoundToInt(Centre.X);
    const int32_t cy = RoundToInt(Centre.Y);
    Left += cx;
    Right += cx;
    Top += cy;
    Bottom += cy;
    Bounds = Rectangle(Left, Top, Width, Height);
}

TerrainPiece::Body* TerrainPiece::BodyAt(Vector2 point) const {
    // Where two bodies both accept the point, as may happen on a shared edge, the earlier one is
    // returned. A copy not yet rebuilt has no bodies and gives null.
    for (Body* body : Bodies)
        for (const auto* fixture : body->FixtureList())
            if (fixture->TestPoint(point)) return body;
    return nullptr;
}

bool TerrainPiece::HasControlPointIn(const Rectangle& rectangle) const {
    return std::any_of(ControlPoints.begin(), ControlPoints.end(), [&](const Vector2& p) {
        return rectangle.Contains(Utilities::TruncateToInt(p.X), Utilities::TruncateToInt(p.Y));
    });
}

// The result follows this piece's order, and a point that occurs twice in it is given once.
TerrainPiece::VertexList TerrainPiece::SharedControlPoints(const TerrainPiece& other) const {
    VertexList shared;
    for (const Vector2& p : ControlPoints)
        if (other.ControlPoints.Contains(p) && !shared.Contains(p)) shared.Add(p);
    return shared;
}

}  // namespace Quenby::TerrainSystem
