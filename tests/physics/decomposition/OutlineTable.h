#pragma once
// The outlines every decomposer is run on, each in both windings, and the check that a set of pieces
// covers an outline as Box2D can take it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/Settings.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/VertexList.h"
#include "tests/physics/decomposition/Outlines.h"

namespace GeometryTests {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::VertexList;

struct NamedOutline {
    std::string Name;
    VertexList Outline;
};

inline std::vector<NamedOutline> OutlineTable() {
    using GirderPhysics::Common::ShapeOutlines;
    std::vector<NamedOutline> table{
        {"square", ShapeOutlines::CreateRectangle(1, 1)},
        {"circle", ShapeOutlines::CreateCircle(2, 32)},
        {"L", {Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3)}},
        {"star", {}},
        {"spiral", Spiral()},
        {"comb", Comb(6)},
        {"collinear runs", {Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(3, 1), Vector2(3, 2),
                            Vector2(2, 2), Vector2(1.5f, 1), Vector2(1, 2), Vector2(0, 2), Vector2(0, 1)}},
        {"near duplicates", {Vector2(0, 0), Vector2(2, 0), Vector2(2.00001f, 0.00001f), Vector2(2, 2),
                             Vector2(1, 1), Vector2(0, 2), Vector2(0, 2.00001f)}},
        {"terrain", TerrainOutline(120)},
    };
    for (int k = 0; k < 14; ++k) {
        float r = k % 2 == 0 ? 2.0f : 0.8f, a = float(k) * 3.14159265f / 7.0f;
        table[3].Outline.Add(Vector2(r * std::cos(a), r * std::sin(a)));
    }
    const size_t n = table.size();
    for (size_t k = 0; k < n; ++k) {
        VertexList reversed = table[k].Outline;
        reversed.Reverse();
        table.push_back({table[k].Name + ", clockwise", reversed});
    }
    return table;
}

// Every piece convex, counter-clockwise, within the vertex limit and accepted by Box2D; the areas add up
// to the outline's.
inline void ExpectBox2DCover(const VertexList& outline, const std::vector<VertexList>& pieces, float tolerance) {
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (const VertexList& piece : pieces) {
        EXPECT_LE(piece.Count(), GirderPhysics::Settings::MaxPolygonVertices) << piece.ToString();
        EXPECT_TRUE(piece.IsConvex()) << piece.ToString();
        EXPECT_EQ(GirderPhysics::Collision::Shapes::PolygonShape::Problem(piece), nullptr) << piece.ToString();
        area += piece.GetArea();
    }
    EXPECT_NEAR(area, outline.GetArea(), outline.GetArea() * tolerance);
}

}  // namespace GeometryTests
