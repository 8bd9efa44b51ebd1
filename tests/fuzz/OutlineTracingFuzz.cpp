// Outline tracing and marching squares on any small image: a byte of options, a byte of width, then one byte
// a pixel (its alpha for the outliner, a signed sample for marching squares). Both end, and give finite
// outlines or an error of the framework's kinds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/common/MarchingSquaresTracer.h"
#include "physics/common/TextureOutliner.h"

using namespace GirderPhysics::Common;

namespace {

void ExpectFinite(const VertexList& outline) {
    for (Vector2 p : outline)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096 + 2) return 0;
    const uint8_t options = data[0];
    const int width = 2 + data[1] % 63;
    const size_t pixels = (size - 2) / size_t(width) * size_t(width);
    if (pixels < 4) return 0;
    std::vector<uint32_t> image(pixels);
    SampleGrid field(width, int(pixels / size_t(width)));
    for (size_t i = 0; i < pixels; ++i) {
        image[i] = uint32_t(data[2 + i]) << 24;
        field(int(i % size_t(width)), int(i / size_t(width))) = int8_t(data[2 + i]);
    }
    try {
        TextureOutliner outliner(image, width);
        outliner.HoleDetection = options & 1;
        outliner.MultipartDetection = options & 2;
        outliner.DetectionMode = OutlineDetectionMode((options >> 2) & 1);
        outliner.SetHullTolerance(float(options >> 4) / 3);
        outliner.SetAlphaTolerance(uint8_t(options * 37));
        for (const DetectedOutline& outline : outliner.DetectVertices()) {
            ExpectFinite(outline);
            if (outline.Holes)
                for (const VertexList& hole : *outline.Holes) ExpectFinite(hole);
        }
    } catch (const Corbel::Framework::Exception&) {
    }
    const float cell = 0.5f + float(options % 7);
    AABB domain{Vector2(0, 0), Vector2(float(field.Width() - 1), float(field.Height() - 1))};
    for (const VertexList& outline : MarchingSquaresTracer::Detect(domain, cell, cell, field, options % 4, options & 8))
        ExpectFinite(outline);
    return 0;
}
