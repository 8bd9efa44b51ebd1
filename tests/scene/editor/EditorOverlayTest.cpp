// The editor's overlay lines on a phone and a tablet: heights scaled into a low screen, lines kept inside
// the width whatever their place.
#include <gtest/gtest.h>

#include "engine/Display/Screen.h"
#include "scene/Editor/EditorOverlay.h"

namespace {

using Corbel::Framework::Vector2;
using Quenby::Editor::EditorOverlay;

TEST(EditorOverlayTest, LinesAreScaledIntoALowScreenAndKeptInsideItsWidth) {
    struct Case {
        int width, height;
        float scale;
    };
    const int w0 = Quenby::Display::Screen::Width, h0 = Quenby::Display::Screen::Height;
    for (const Case& c : {Case{480, 320, 0.5f}, Case{1024, 768, 1.0f}, Case{960, 640, 1.0f}}) {
        SCOPED_TRACE(c.width);
        Quenby::Display::Screen::Width = c.width;
        Quenby::Display::Screen::Height = c.height;
        const float w = static_cast<float>(c.width);
        EXPECT_EQ(EditorOverlay::Scale(), c.scale);
        EXPECT_GE(EditorOverlay::Height(), EditorOverlay::LayoutHeight);
        // The last help lines and the cursor line at the foot land on the screen, still 30 apart.
        const float help = EditorOverlay::Place(Vector2(0.6875f * w, 510.0f), 10.0f, 0).Y;
        const float foot = EditorOverlay::Place(Vector2(w / 2.0f, EditorOverlay::Height() - 70.0f), 10.0f, 1).Y;
        EXPECT_LE(foot, static_cast<float>(c.height) - 35.0f * c.scale);
        EXPECT_NEAR(EditorOverlay::Place(Vector2(0.0f, 540.0f), 0.0f, 0).Y - help, 30.0f * c.scale, 1e-3f);
        // A help line 200 wide at the help column, a centred prompt wider than half the screen.
        const Vector2 left = EditorOverlay::Place(Vector2(0.6875f * w, 100.0f), 200.0f, 0);
        EXPECT_LE(left.X + 200.0f, w - EditorOverlay::Margin);
        const Vector2 centred = EditorOverlay::Place(Vector2(w / 2.0f, 20.0f), 0.9f * w, 1);
        EXPECT_GE(centred.X - 0.45f * w, EditorOverlay::Margin - 1e-3f);
        EXPECT_LE(centred.X + 0.45f * w, w - EditorOverlay::Margin + 1e-3f);
        const Vector2 right = EditorOverlay::Place(Vector2(w, 20.0f), 100.0f, 2);
        EXPECT_LE(right.X, w - EditorOverlay::Margin);
        EXPECT_GE(EditorOverlay::Place(Vector2(-50.0f, 20.0f), 100.0f, 0).X, EditorOverlay::Margin);
    }
    Quenby::Display::Screen::Width = w0;
    Quenby::Display::Screen::Height = h0;
}

}  // namespace
