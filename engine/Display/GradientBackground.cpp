/*
 * Loads a level's colour gradient from XML, cuts the reachable part of it into solid horizontal
 * bands and paints the screen with them. Load has to come before BuildBands, because the bands
 * sample the loaded keys and are shifted by the loaded offset. Update then stores the camera's
 * height, its zoom and the range of bands in view, and Draw works from those stored values. Where
 * bands are off, the screen gets just the clear colour.
 */
#include "engine/Display/GradientBackground.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include <pugixml.hpp>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/math/Matrix.h"

namespace Quenby::Display {

using Utilities::TruncateToInt;

GradientBackground::GradientBackground() { Activate(); }

namespace {
// Calls the visitor for every element of the document, in document order.
template <typename Visitor>
void ForEachElement(const pugi::xml_node& parent, Visitor&& visit) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            visit(child);
            ForEachElement(child, visit);
        }
    }
}
}  // namespace

// Leaves at least one key whatever the file holds: a missing file, broken XML or a file without a
// usable colour ends in a single black key at position 0. Existing bands are not touched, so
// BuildBands must run again afterwards.
void GradientBackground::Load(const std::string& levelName) {
    gradient.Clear();
    const std::string path = levelName + FileSuffix;
    std::error_code error;
    pugi::xml_document document;
    if (!std::filesystem::exists(path, error)) {
        std::cerr << "GradientBackground: " << path << " is missing; black is used\n";
        gradient.AddKey(0.0f, Color(0, 0, 0, 255));
        return;
    }
    if (!document.load_file(path.c_str())) {
        std::cerr << "GradientBackground: " << path << " is not readable XML; black is used\n";
        gradient.AddKey(0.0f, Color(0, 0, 0, 255));
        return;
    }
    // Elements are matched by name at any depth. Colours become keys in document order, so the
    // file itself has to list them by ascending position.
    ForEachElement(document, [this, &path](const pugi::xml_node& element) {
        const std::string name = element.name();
        // The try block covers one element, so a bad number costs only that element. A key is
        // added after its four numbers have parsed, so none goes in half read.
        try {
            if (name == "bandoffset") {
                offset = Utilities::Parser::ParseFloat(element.attribute("offset").value());
            } else if (name == "color") {
                const float position = Utilities::Parser::ParseFloat(element.attribute("position").value());
                const int r = Utilities::Parser::ParseInt(element.attribute("r").value());
                const int g = Utilities::Parser::ParseInt(element.attribute("g").value());
                const int b = Utilities::Parser::ParseInt(element.attribute("b").value());
                gradient.AddKey(position, Color(r, g, b, 255));
            }
        } catch (const Corbel::Framework::Exception& e) {
            std::cerr << "GradientBackground: " << path << ": <" << name << "> skipped: " << e.what() << "\n";
        }
    });
    if (gradient.Count() == 0) {
        gradient.AddKey(0.0f, Color(0, 0, 0, 255));
    }
}

void GradientBackground::BuildBands() {
    bands.clear();
    const float factor = Platform::DeviceInfo::PerformanceFactor;
    // The comparison is strict: a factor of exactly 1.5 leaves the bands off.
    bandsEnabled = factor > 1.5f;
    if (!bandsEnabled) {
        return;
    }
    // At least one unit high, so the walk down the gradient always ends.
    bandHeight = std::max(1, TruncateToInt(24.0 / factor));
    const int screenWidth = Screen::Width;
    // Only bands a view can reach are made: a key far away would otherwise ask for millions of them.
    const double first = gradient.FirstPosition();
    // Here y is a position in the gradient and y + offset the height where it is drawn, so the
    // reach limits are moved by the offset before they are compared with key positions.
    const double lowest = -static_cast<double>(BandReach) - offset;
    // Skips whole band heights, which keeps the bands on the grid that starts at the first key.
    // With offset 0, height 12 and a first key at -65600, the gap of 64 units rounds up to 6
    // bands, so the walk starts at -65528.
    const double skipped = first < lowest ? std::ceil((lowest - first) / bandHeight) * bandHeight : 0.0;
    const float last = std::min(gradient.LastPosition(), static_cast<float>(BandReach - static_cast<double>(offset)));
    // The walk stops before the last key, so a gradient with a single key makes no bands at all.
    for (float y = static_cast<float>(first + skipped); y < last;) {
        bands.emplace_back(Rectangle(0, TruncateToInt(static_cast<double>(y) + offset), screenWidth, bandHeight),
                           gradient.Sample(y));
        const float next = y + static_cast<float>(bandHeight);
        if (!(next > y)) {
            break;  // beyond float precision a band height no longer moves y
        }
        y = next;
    }
    // The range is half-open, and until the first Update it covers all the bands.
    firstBand = 0;
    lastBand = static_cast<int>(bands.size());
}

void GradientBackground::Update(const Utilities::GameClock*, const Camera& camera) {
    const Rectangle view = camera.GetVisibleRectangle(1.0f);
    currentPosition = static_cast<float>(view.GetCenter().Y);
    zoom = camera.GetZoom();
    if (!bandsEnabled) {
        return;
    }
    const int count = static_cast<int>(bands.size());
    // BuildBands stores the bands by ascending Y, so the first hit from the front is the topmost
    // band starting inside the view, and the scan below can work from the back.
    for (int i = 0; i < count; ++i) {
        if (bands[static_cast<std::size_t>(i)].First.Y >= view.Y) {
            firstBand = i;
            break;
        }
    }
    const int bottom = view.Y + view.Height;
    for (int i = count - 1; i > firstBand; --i) {
        if (bands[static_cast<std::size_t>(i)].First.Y <= bottom) {
            lastBand = i;
            break;
        }
    }
    // The band above the first hit may still reach into the view, so the range starts one earlier.
    // Adding one turns the last hit into the exclusive end that Draw stops at: hits at 4 and 9 out
    // of 20 bands draw 3 to 9.
    firstBand = std::max(firstBand - 1, 0);
    lastBand = std::min(lastBand + 1, count);
}

Corbel::Framework::Color GradientBackground::GetClearColor() const {
    return enabled ? gradient.Sample(currentPosition) : Color(128, 128, 128, 255);
}

void GradientBackground::Draw(Corbel::Framework::Graphics::SpriteBatch& batch,
                              Corbel::Framework::Graphics::GraphicsDevice& device) {
    // Clearing comes before the early return, so a disabled background still wipes the previous
    // frame.
    device.Clear(GetClearColor());
    if (!enabled || !bandsEnabled || !Content::ContentCache::Pixel) {
        return;
    }
    using Corbel::Framework::Matrix;
    // Read from left to right: the camera's height moves to 0, is scaled, and then lands on the
    // screen's centre line. At zoom 2, a band 10 units below the camera's height appears 20 pixels
    // below the centre. There is no horizontal shift, so the bands keep their left edge at 0.
    const Matrix transform = Matrix::CreateTranslation(0.0f, -currentPosition, 0.0f) * Matrix::CreateScale(zoom) *
                             Matrix::CreateTranslation(0.0f, Screen::Center.Y, 0.0f);
    batch.Begin(Corbel::Framework::Graphics::SpriteSortMode::Deferred,
                &Corbel::Framework::Graphics::BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr, transform);
    // Dividing by the zoom cancels the transform's horizontal scale: a screen 1280 wide needs
    // bands of 640 at zoom 2 and of 2560 at zoom 0.5. The test avoids a division by zero.
    const int width = zoom != 0.0f ? TruncateToInt(static_cast<double>(Screen::Width) / zoom) : Screen::Width;
    for (int i = firstBand; i < lastBand; ++i) {
        // This is a copy, so the width for the current zoom does not overwrite the stored band.
        Rectangle area = bands[static_cast<std::size_t>(i)].First;
        area.Width = width;
        batch.Draw(Content::ContentCache::Pixel, area, bands[static_cast<std::size_t>(i)].Second);
    }
    batch.End();
}

}  // namespace Quenby::Display
