#pragma once
// Outlines of the solid pixels of an image (32-bit pixels, alpha in the top byte, row by row): a pixel is
// solid when its alpha reaches the tolerance. The boundary of a solid region is walked pixel by pixel with
// an eight-neighbour search (clockwise on screen, the region on the walk's right) until it repeats itself;
// the closed walk is cut into straight runs, each ending at a corner and keeping every walked pixel within
// the hull tolerance of its edge; holes inside an outline are found and spliced into it or kept beside it,
// and further regions are found when asked. Detection takes time in proportion to the image: a walk and its
// runs cost a bounded amount a walked pixel; each outline found marks the pixels inside it or near it in a
// grid of the image once, so the search for further regions costs the same a pixel however many outlines
// there are; an outline's hole search goes on from its last hole, each row's crossings and the pixels near
// the outline and its holes kept as they are found; and holes are spliced into a ring of linked vertices
// whose edges are kept in cells.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/math/Matrix.h"
#include "physics/common/DetectedOutline.h"

namespace GirderPhysics::Common {

enum class OutlineDetectionMode : int32_t { Spliced = 0, SeparateHoles = 1 };

class TextureOutliner {
public:
    // Every constructor configures: an option not given takes its default.
    TextureOutliner();
    explicit TextureOutliner(std::optional<uint8_t> alphaTolerance, std::optional<float> hullTolerance = {},
                             std::optional<bool> holeDetection = {}, std::optional<bool> multipartDetection = {},
                             std::optional<bool> pixelOffsetOptimization = {},
                             std::optional<Corbel::Framework::Matrix> transform = {});
    TextureOutliner(std::vector<uint32_t> data, int width, std::optional<uint8_t> alphaTolerance = {},
                    std::optional<float> hullTolerance = {}, std::optional<bool> holeDetection = {},
                    std::optional<bool> multipartDetection = {}, std::optional<bool> pixelOffsetOptimization = {},
                    std::optional<Corbel::Framework::Matrix> transform = {});

    // Data and width go together (one without the other is a bad-argument error naming the missing one) and
    // are stored as SetTextureData does; the options not given go back to their defaults (alpha tolerance 20,
    // hull tolerance 1.5, the three flags off, the identity transform).
    void Configure(std::optional<std::vector<uint32_t>> data = {}, std::optional<int> width = {},
                   std::optional<uint8_t> alphaTolerance = {}, std::optional<float> hullTolerance = {},
                   std::optional<bool> holeDetection = {}, std::optional<bool> multipartDetection = {},
                   std::optional<bool> pixelOffsetOptimization = {},
                   std::optional<Corbel::Framework::Matrix> transform = {});

    // The first outline; holes traced when asked.
    static DetectedOutline DetectVertices(const std::vector<uint32_t>& data, int width, bool holeDetection = false);
    // Every outline, in detection order.
    static std::vector<DetectedOutline> DetectVertices(const std::vector<uint32_t>& data, int width,
                                                       float hullTolerance, uint8_t alphaTolerance,
                                                       bool multipartDetection, bool holeDetection);

    // Fewer than 4 pixels or a width below 2: out-of-range errors; a length that is not a multiple of the
    // width: a bad-argument error.
    void SetTextureData(std::vector<uint32_t> data, int width);
    // No image, or no outline in it, is an invalid-operation error.
    std::vector<DetectedOutline> DetectVertices();
    static void ReverseWinding(std::vector<DetectedOutline>& outlines);

    OutlineDetectionMode DetectionMode = OutlineDetectionMode::Spliced;
    uint8_t AlphaTolerance() const { return uint8_t(alphaTolerance_ >> 24); }
    void SetAlphaTolerance(uint8_t tolerance) { alphaTolerance_ = uint32_t(tolerance) << 24; }
    float HullTolerance() const { return hullTolerance_; }
    // Kept within 0.9 to 4.
    void SetHullTolerance(float tolerance);
    bool HoleDetection = false;
    bool MultipartDetection = false;
    // Stored only: detection leaves the outlines as they are.
    bool PixelOffsetOptimization = false;
    Corbel::Framework::Matrix Transform() const { return transform_; }
    void SetTransform(const Corbel::Framework::Matrix& transform) { transform_ = transform; }

    // The pixels read and the outline edges and pixels looked at since the last detection began: what
    // detection costs, counted (so even the const members are not for two threads at once).
    uint64_t Work() const { return work_; }

    int Width() const { return width_; }
    int Height() const { return height_; }

    bool IsSolid(Vector2 v);
    bool IsSolid(int x, int y) const;
    bool IsSolid(int index) const;
    bool InBounds(Vector2 v) const;
    bool SearchHullEntrance(Vector2& entrance) const;
    bool SearchNextHullEntrance(const std::vector<DetectedOutline>& outlines, Vector2 start,
                                std::optional<Vector2>& entrance) const;
    bool SearchNearPixels(bool searchingSolid, Vector2 current, Vector2& found) const;
    bool IsNearPixel(Vector2 current, Vector2 near) const;
    bool GetNextHullPoint(Vector2 last, Vector2 current, Vector2& next) const;
    static int GetFirstNeighbourIndex(Vector2 last, Vector2 current);
    static std::optional<Vector2> GetTopMostVertex(const VertexList& vertices);
    static float GetTopMostCoord(const VertexList& vertices);
    static float GetBottomMostCoord(const VertexList& vertices);
    bool FindFarPoint(const VertexList& hullArea, Vector2& point) const;
    bool HullDistanceAcceptable(const VertexList& polygon, Vector2 point, bool higherDetail) const;
    bool HullDistanceAcceptable(const DetectedOutline& outline, Vector2 point, bool higherDetail) const;
    bool InOutline(const DetectedOutline& outline, Vector2 point) const;
    static std::vector<float> CrossingXs(const DetectedOutline& outline, float y);

    VertexList TraceOutline(Vector2 entrance, Vector2 last) const;
    std::optional<Vector2> FindHoleEntrance(const DetectedOutline& outline, std::optional<Vector2> lastEntrance) const;
    static std::vector<float> CrossingsAtRow(const VertexList& polygon, float y);
    static bool SplitEdgeAt(VertexList& polygon, Vector2 pointInside, int& firstIndex, int& secondIndex);
    void TransformAll(std::vector<DetectedOutline>& outlines) const;

private:
    class ClearRegions;
    class HoleSearch;

    // The closed walk round the entrance's region, the entrance first; empty when the walk does not close,
    // or when `passing`, told of each clear pixel a step's search passes over, says no.
    std::vector<Vector2> WalkBoundary(Vector2 entrance, Vector2 before,
                                      const std::function<bool(int, int)>& passing = {}) const;
    // Sets inside[pixel] for every pixel of the image that InOutline (outline, pixel) holds for.
    void MarkInside(const DetectedOutline& outline, std::vector<bool>& inside) const;
    // SearchNextHullEntrance with the pixels inside the outlines found so far marked.
    bool NextHullEntrance(const std::vector<bool>& inside, Vector2 start, std::optional<Vector2>& entrance) const;

    std::vector<uint32_t> data_;
    int width_ = 0, height_ = 0;
    uint32_t alphaTolerance_ = 20u << 24;
    float hullTolerance_ = 1.5f;
    Corbel::Framework::Matrix transform_ = Corbel::Framework::Matrix::Identity;
    int workingX_ = 0, workingY_ = 0;
    mutable uint64_t work_ = 0;
};

}  // namespace GirderPhysics::Common
