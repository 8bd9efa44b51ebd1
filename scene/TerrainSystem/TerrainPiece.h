#pragma once
// A closed terrain outline through control points, smoothed with Catmull-Rom segments and cut into convex
// static bodies whose material follows each polygon's terrain type. Positions are display units.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"
#include "physics/common/VertexList.h"

namespace Corbel::Framework {
struct Color;
namespace Graphics {
class SpriteBatch;
}
}  // namespace Corbel::Framework
namespace Quenby::Editor {
class EditorGrid;
}
namespace GirderPhysics::Dynamics {
class Body;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace Quenby::TerrainSystem {

class TerrainPiece {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using VertexList = GirderPhysics::Common::VertexList;
    using Body = GirderPhysics::Dynamics::Body;
    using PhysicsWorld = GirderPhysics::Dynamics::PhysicsWorld;

    static constexpr int MaxOutlinePoints = 100;
    static constexpr int MinControlPoints = 3;

    TerrainPiece(PhysicsWorld* world, int32_t steps, float scaleX, float scaleY);
    // A plain polygon through the vertices, with its bodies.
    TerrainPiece(PhysicsWorld* world, const VertexList& vertices);
    // A copy of the source's shape and types. It has no bodies until it is rebuilt, so removing it
    // never takes the source's bodies out of the world.
    TerrainPiece(PhysicsWorld* world, const TerrainPiece& source, int32_t steps, float scaleX, float scaleY);
    // Reads a terrain record; fewer than three control points, a missing field or a number that does not
    // parse, is not finite or lies beyond the record range throws FormatException, and so does a smoothed
    // outline that crosses itself or that the polygons cut from it do not cover (no body is left behind).
    TerrainPiece(PhysicsWorld* world, const std::string& text, Vector2 offset = Vector2(0.0f, 0.0f));

    std::unique_ptr<TerrainPiece> Clone() const;

    std::string ToString() const;
    std::string ToTemplateString() const;

    void Smooth();
    void Rebuild(const VertexList& outline);
    // Convex polygons of the outline; those the physics would refuse are dropped with their types.
    void Partition(const VertexList& outline);
    // Out of range when the body is not one of this piece's.
    void ApplyMaterial(int32_t type, Body* body);
    int32_t GetPolygonType(const Body* body) const;
    void AddPolygonType(int32_t type) { PolygonTypes.push_back(type); }
    void SetControlPoints(const VertexList& points) { ControlPoints = points; }
    void UpdateShape();
    // Simulation units.
    Body* BodyAt(Vector2 point) const;
    bool HasControlPointIn(const Rectangle& rectangle) const;
    VertexList SharedControlPoints(const TerrainPiece& other) const;
    int32_t OutlineIndexOf(int32_t controlIndex) const { return controlIndex * (SmoothingSteps + 1); }
    int32_t ControlIndexOf(int32_t outlineIndex) const { return outlineIndex / (SmoothingSteps + 1); }
    int32_t BodyCount() const { return static_cast<int32_t>(Bodies.size()); }
    // Forgets the bodies without touching the world (the layer removes them from it first).
    void ForgetBodies() { Bodies.clear(); }

    // Editing (the level editor takes a piece out of the world first and rebuilds it when it goes back).
    // The handle nearest to the position becomes selected (-1 is the centre); its position is returned.
    Vector2 SelectNearest(Vector2 position);
    Vector2 GetSelectedPoint() const;
    void SetSelectedPoint(Vector2 position);
    Vector2 GetPreviousPoint() const;
    Vector2 GetNextPoint() const;
    void MoveSelected(Vector2 delta);
    // Out of range with the centre selected.
    void InsertSelectedPoint();
    void RemoveSelectedPoint(Editor::EditorGrid& grid);
    void Translate(Vector2 delta);
    void MoveTo(Vector2 position);
    // InvalidOperationException for a piece without control points.
    Vector2 SnapNextPointToGrid();
    void ScaleBy(float dx, float dy);
    void RotateBy(float angle);
    void MirrorHorizontal();
    void MirrorVertical();

    // Drawing, between the batch's Begin and End; an empty view rectangle draws every segment.
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Color = Corbel::Framework::Color;
    static Color GetTypeColor(int32_t type);
    static void DrawOutline(const VertexList& points, SpriteBatch& batch, Rectangle view, Color colour, float alpha,
                            bool withMarker);
    void DrawPolygons(SpriteBatch& batch, Rectangle view, float alpha) const;
    void Draw(SpriteBatch& batch, Rectangle view, Color colour, float alpha, bool withMarker, bool withPolygons) const;
    // In the first polygon's type colour; a piece without polygons draws in the colour of type 0.
    void DrawInFirstTypeColor(SpriteBatch& batch, Rectangle view, float alpha, bool withMarker, bool withPolygons) const;
    void DrawCentreMarker(SpriteBatch& batch, Color colour, float scale) const;
    void DrawControlMarkers(SpriteBatch& batch, Rectangle view, bool withCentre) const;
    // The outline fitted into the cell; a piece without width or height is drawn at scale 1.
    void DrawIcon(Rectangle cell, SpriteBatch& batch, Rectangle view, Color colour, float alpha) const;
    // The outline points fitted into the cell as DrawIcon draws them.
    VertexList IconPoints(Rectangle cell) const;

    PhysicsWorld* World;
    std::vector<Vector2> BaseShape;
    VertexList ControlPoints;
    VertexList Outline;
    std::vector<Body*> Bodies;
    std::vector<VertexList> Polygons;
    std::vector<int32_t> PolygonTypes;
    int32_t SelectedIndex = 0;
    int32_t SnapIndex = 0;
    Vector2 Centre{0.0f, 0.0f};
    int32_t SmoothingSteps = 0;
    Vector2 Scale{1.0f, 1.0f};
    int32_t Width = 0, Height = 0, Right = 0, Left = 0, Bottom = 0, Top = 0;
    Rectangle Bounds;
    // What the last Partition left out: polygons the physics would refuse (and the last reason), and
    // whether the polygons ear clipping cut fall short of the outline's area (it got stuck, or the outline
    // crosses itself).
    int32_t LostPolygons = 0;
    const char* LostPolygonProblem = nullptr;
    bool PartitionIncomplete = false;

private:
    // A kept polygon's fixture shape about its body position.
    struct PolygonBody;
    // Partition, also handing out the kept polygons' shapes, judged once, when bodies is given.
    void Partition(const VertexList& outline, std::vector<PolygonBody>* bodies);
    std::string RecordText(bool centred) const;
    void SyncPolygonTypes();
};

}  // namespace Quenby::TerrainSystem
