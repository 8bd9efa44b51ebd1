/*
 * Triangulates outlines and keeps the triangles at an odd nesting depth. The public overloads end
 * in DelaunayTriangles, which checks and welds each loop, inserts it as constraint edges, lets
 * MarkNesting number the faces and filters the chosen ones through KeepAccepted. Numbering has to
 * wait until every loop is in, because it counts the constraints crossed on the way in from
 * outside.
 */
#include "physics/common/decomposition/DelaunayPartition.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/exceptions.h>

#include <list>

#include "framework/core/Exceptions.h"
#include "physics/common/decomposition/DecompositionInput.h"

namespace GirderPhysics::Common::Decomposition {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// The nesting depth of a face: 0 outside, odd inside the outline and out of every hole.
struct FaceInfo {
    // -1 means not reached yet; fill relies on it to number each face once.
    int Nesting = -1;
};
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<
    Kernel, CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>>;
using Data = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing constraints throw instead of being split.
using Triangulation = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Data, CGAL::No_constraint_intersection_tag>;

void AddConstraint(Triangulation& triangulation, const VertexList& loop) {
    std::vector<Triangulation::Vertex_handle> handles;
    // CGAL returns the existing vertex for a point already inserted, so loops that touch share it.
    // The test for equal handles below keeps out a constraint from a vertex to itself.
    for (const Vector2& p : loop) handles.push_back(triangulation.insert(Kernel::Point_2(double(p.X), double(p.Y))));
    for (size_t i = 0; i < handles.size(); ++i) {
        auto a = handles[i], b = handles[(i + 1) % handles.size()];
        if (a != b) triangulation.insert_constraint(a, b);
    }
}

// Flood fill from the infinite face, one nesting level further across each constraint.
void MarkNesting(Triangulation& triangulation) {
    // Holds the constrained edges met while filling a region, each leading one level deeper. Taken
    // first in, first out, so shallower regions are numbered before deeper ones.
    std::list<Triangulation::Edge> border;
    auto fill = [&](Triangulation::Face_handle start, int level) {
        std::list<Triangulation::Face_handle> queue{start};
        while (!queue.empty()) {
            auto face = queue.front();
            queue.pop_front();
            // Several neighbours can queue the same face before its turn comes.
            if (face->info().Nesting != -1) continue;
            face->info().Nesting = level;
            for (int i = 0; i < 3; ++i) {
                auto neighbour = face->neighbor(i);
                if (neighbour->info().Nesting != -1) continue;
                if (triangulation.is_constrained(Triangulation::Edge(face, i)))
                    border.push_back(Triangulation::Edge(face, i));
                else
                    queue.push_back(neighbour);
            }
        }
    };
    fill(triangulation.infinite_face(), 0);
    while (!border.empty()) {
        Triangulation::Edge edge = border.front();
        border.pop_front();
        auto neighbour = edge.first->neighbor(edge.second);
        // A region can be reached over many border edges; the first fills it and the rest find it
        // numbered.
        if (neighbour->info().Nesting == -1) fill(neighbour, edge.first->info().Nesting + 1);
    }
}

std::vector<VertexList> DelaunayTriangles(const VertexList& outline, const std::vector<VertexList>* holes) {
    DecompositionInput::Check(outline, true);
    VertexList welded = DecompositionInput::Weld(outline);
    if (DecompositionInput::IsDegenerate(welded)) return {};
    std::vector<VertexList> weldedHoles;
    if (holes)
        for (const VertexList& hole : *holes) {
            DecompositionInput::Check(hole, true, "holes");
            // A hole's winding does not matter, since only crossings of its edges are counted. A
            // hole that is degenerate after welding is left out, and its area stays filled.
            VertexList w = DecompositionInput::Weld(hole);
            if (!DecompositionInput::IsDegenerate(w)) weldedHoles.push_back(std::move(w));
        }
    Triangulation triangulation;
    std::vector<VertexList> triangles;
    try {
        AddConstraint(triangulation, welded);
        for (const VertexList& hole : weldedHoles) AddConstraint(triangulation, hole);
        MarkNesting(triangulation);
        for (auto face = triangulation.finite_faces_begin(); face != triangulation.finite_faces_end(); ++face) {
            // With one hole inside the outline, the outside is 0, the solid part 1 and the hole 2,
            // so only 1 is kept; a loop nested in that hole would enclose 3, solid again.
            if (face->info().Nesting % 2 != 1) continue;
            VertexList triangle(3);
            for (int i = 0; i < 3; ++i) {
                const Kernel::Point_2& p = face->vertex(i)->point();
                // The triangulation adds no points of its own, so each coordinate is a float
                // widened to double and narrows back exactly.
                triangle.Add(Vector2(float(p.x()), float(p.y())));
            }
            triangles.push_back(std::move(triangle));
        }
    } catch (const Triangulation::Intersection_of_constraints_exception&) {
        // Check tests each loop alone; two loops that cross are noticed only when their
        // constraints are inserted.
        throw Corbel::Framework::ArgumentException("The outline or a hole crosses another.", "outline");
    } catch (const CGAL::Failure_exception& failure) {
        throw Corbel::Framework::InvalidOperationException(std::string("The outline cannot be triangulated: ") +
                                                           failure.what());
    }
    return DecompositionInput::KeepAccepted(std::move(triangles));
}

}  // namespace

std::vector<VertexList> DelaunayPartition::ConvexPartition(const VertexList& vertices) {
    return DelaunayTriangles(vertices, nullptr);
}

std::vector<VertexList> DelaunayPartition::ConvexPartition(const DetectedOutline& outline) {
    return DelaunayTriangles(outline, outline.Holes ? &*outline.Holes : nullptr);
}

// Outlines are triangulated independently, so overlapping ones give overlapping triangles, and an
// error in one ends the call without a result.
std::vector<VertexList> DelaunayPartition::ConvexPartition(const std::vector<DetectedOutline>& outlines) {
    std::vector<VertexList> result;
    for (const DetectedOutline& outline : outlines)
        for (VertexList& triangle : ConvexPartition(outline)) result.push_back(std::move(triangle));
    return result;
}

}  // namespace GirderPhysics::Common::Decomposition
