#pragma once
// Outlines the decomposition tests and benchmarks share: a spiral band, a comb and a strip of ground.
#include <cmath>

#include "physics/common/VertexList.h"

namespace GeometryTests {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::VertexList;

inline VertexList Spiral() {
    VertexList outer, inner;
    for (int k = 0; k <= 60; ++k) {
        float t = float(k) * 3.0f * 3.14159265f / 60.0f;
        float r = 1.0f + 0.3f * t;
        outer.Add(Vector2((r + 0.8f) * std::cos(t), (r + 0.8f) * std::sin(t)));
        inner.Add(Vector2(r * std::cos(t), r * std::sin(t)));
    }
    for (int k = inner.Count() - 1; k >= 0; --k) outer.Add(inner[size_t(k)]);
    return outer;
}

inline VertexList Comb(int teeth) {
    VertexList v{Vector2(0, 0), Vector2(float(teeth), 0)};
    for (int k = teeth - 1; k >= 0; --k) {
        float x = float(k);
        v.Add(Vector2(x + 0.6f, 1));
        v.Add(Vector2(x + 0.6f, 4));
        v.Add(Vector2(x + 0.2f, 4));
        v.Add(Vector2(x + 0.2f, 1));
    }
    v.Add(Vector2(0, 1));
    return v;
}

// A strip of ground of the given number of vertices: a bumpy top over a flat base.
inline VertexList TerrainOutline(int vertices) {
    VertexList v{Vector2(0, -4), Vector2(float(vertices - 2) * 0.25f, -4)};
    for (int k = vertices - 3; k >= 0; --k) {
        float x = float(k) * 0.25f;
        v.Add(Vector2(x, 2 + 1.5f * std::sin(x * 0.7f) + 0.4f * std::sin(x * 3.1f)));
    }
    return v;
}

}  // namespace GeometryTests
