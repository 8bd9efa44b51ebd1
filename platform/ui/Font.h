#pragma once
// A font of the view tree: a family, a point size and a weight, laid out by Pango. The system fonts are the
// machine's sans-serif family (DejaVu Sans here) in regular or bold weight.
#include <string>

namespace Platform::UI {

struct Font {
    std::string Family = "Sans";
    float PointSize = 17;
    bool Bold = false;
    friend bool operator==(const Font&, const Font&) = default;

    static Font SystemFont(float size) { return {"Sans", size, false}; }
    static Font BoldSystemFont(float size) { return {"Sans", size, true}; }
    Font WithSize(float size) const { return {Family, size, Bold}; }

    // The height of one line of text in this font (ascent plus descent), in points.
    float LineHeight() const;
    float Ascender() const;
};

}  // namespace Platform::UI
