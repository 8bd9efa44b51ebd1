#pragma once
// The list of every picture the game names: its content name, its size in tablet pixels and how it is
// drawn. The phone picture is the same drawing at half size.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/artmaker/Draw.h"

namespace ArtMaker {

using Painter = std::function<void(cairo_t*, double w, double h)>;

struct Picture {
    std::string Name;
    int Width = 0;   // tablet pixels (even)
    int Height = 0;
    Painter Paint;
};

// The round button with a pictogram and the wide button with a label, shared by every page's art.
Painter RoundButton(Colour c, Glyph glyph);
Painter WideButton(Colour c, std::string label);
// A picture of one plain colour all over (stretched over an area, or tinted).
Painter Plain(Colour c);

// The racer as the race draws it, its wheel's axle at (cx, cy): rider on the first wheel look, leaning
// forward by lean radians, its jet flame of length flame (0 none .. 1).
void RacerFigure(cairo_t* cr, double cx, double cy, double scale, double lean, double flame);

void AddRacerPictures(std::vector<Picture>& out);
void AddScenePictures(std::vector<Picture>& out);
void AddObjectPictures(std::vector<Picture>& out);
void AddParticlePictures(std::vector<Picture>& out);
void AddTerrainPictures(std::vector<Picture>& out);
void AddInterfacePictures(std::vector<Picture>& out);
void AddScreenPictures(std::vector<Picture>& out);
void AddFrontendPictures(std::vector<Picture>& out);
void AddShopPictures(std::vector<Picture>& out);
void AddVersusPictures(std::vector<Picture>& out);

std::vector<Picture> AllPictures();

}  // namespace ArtMaker
