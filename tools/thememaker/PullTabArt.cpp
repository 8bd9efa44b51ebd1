// pulltabart FOLDER: draws the pull tab's pictures of the sample theme into FOLDER/images/pulltab_<edge>/ for the
// bottom and top edges, each at the phone's single and double resolution ("name.png", "name@2x.png"): the news
// tab in its three looks (plain, with an opening chevron, with a closing one), the page panel behind hosted
// pages, the frame laid over them, and the online and offline dots of the tab strip. The top edge's tab hangs
// from its strip. Into FOLDER/images/ go the pages' own: the dark row behind light text, and the back bar with
// its back button, plain and pressed.
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/artmaker/Draw.h"
#include "tools/commandline/CommandLine.h"

namespace {

using namespace ArtMaker;

// Sizes in points; every picture is drawn in points and scaled for @2x.
constexpr double TabW = 100, TabH = 32, PanelW = 300, PanelH = 240, DotSide = 16;

void TabShape(cairo_t* cr) {
    // A tab rising from the strip's lower edge, its upper corners rounded.
    const double r = 10, x = 3, y = 3, w = TabW - 6, h = TabH - 3;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + h);
    cairo_line_to(cr, x, y + r);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, x + w - r, y);
    cairo_arc(cr, x + w - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, x + w, y + h);
    cairo_close_path(cr);
}

// A folded newspaper: a page with a headline bar and three lines of text.
void NewsGlyph(cairo_t* cr, double cx, double cy) {
    SetColour(cr, Palette::White);
    RoundedRect(cr, cx - 11, cy - 8, 22, 16, 2);
    cairo_fill(cr);
    SetColour(cr, Palette::Slate);
    cairo_rectangle(cr, cx - 8, cy - 5, 16, 3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, cx - 8, cy + 0.5 + 2.6 * i);
        cairo_line_to(cr, cx + (i == 2 ? 2 : 8), cy + 0.5 + 2.6 * i);
    }
    cairo_stroke(cr);
}

// A chevron pointing up (opening) or down (closing).
void Chevron(cairo_t* cr, double cx, double cy, bool up) {
    const double d = up ? -1 : 1;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 7, cy - 3.5 * d);
    cairo_line_to(cr, cx, cy + 3.5 * d);
    cairo_line_to(cr, cx + 7, cy - 3.5 * d);
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, Palette::Gold);
    cairo_stroke(cr);
}

// 0: plain, 1: with the opening chevron, 2: with the closing one. A hanging tab (top edge) is the rising one
// turned upside down, its glyph kept upright and its chevrons pointing the other way.
void Tab(cairo_t* cr, int look, bool hanging) {
    cairo_save(cr);
    if (hanging) {
        cairo_translate(cr, 0, TabH);
        cairo_scale(cr, 1, -1);
    }
    TabShape(cr);
    FillOutlined(cr, Palette::Blue, 3, TabH, 3.0);
    Gloss(cr, 6, 4, TabW - 12, TabH / 2 - 2, 0.3);
    cairo_restore(cr);
    const double cy = hanging ? TabH / 2 - 2 : TabH / 2 + 2;
    NewsGlyph(cr, look == 0 ? TabW / 2 : TabW / 2 - 14, cy);
    if (look != 0) Chevron(cr, TabW / 2 + 22, cy, (look == 1) != hanging);
}

void PagePanel(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, PanelW, PanelH);
    FillShaded(cr, Palette::Night, 0, PanelH);
    cairo_new_path(cr);
    // Faint stripes so an empty page still reads as the pull tab's.
    for (int i = 0; i < int(PanelH); i += 12) {
        SetColour(cr, Palette::Slate.WithAlpha(0.18));
        cairo_rectangle(cr, 0, i, PanelW, 1);
        cairo_fill(cr);
    }
}

// The frame laid over the hosted page: a rim, open in the middle.
void PageFrame(cairo_t* cr) {
    cairo_set_line_width(cr, 4);
    SetColour(cr, Palette::Outline);
    cairo_rectangle(cr, 2, 0, PanelW - 4, PanelH - 2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Palette::Sky.WithAlpha(0.7));
    cairo_rectangle(cr, 5, 3, PanelW - 10, PanelH - 8);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, const Colour& c) { Ball(cr, DotSide / 2, DotSide / 2, DotSide / 2 - 2, c); }

constexpr double RowW = 320, RowH = 44, BackW = 72, BackH = 30;

// A page row: dark, shaded top to bottom, with a faint light line along its top.
void Row(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, RowW, RowH);
    FillShaded(cr, Palette::Slate.Darker(0.35), 0, RowH);
    SetColour(cr, Palette::Sky.WithAlpha(0.25));
    cairo_rectangle(cr, 0, 0, RowW, 1);
    cairo_fill(cr);
}

void BackBar(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, RowW, RowH);
    FillShaded(cr, Palette::Night, 0, RowH);
    SetColour(cr, Palette::Outline);
    cairo_rectangle(cr, 0, RowH - 2, RowW, 2);
    cairo_fill(cr);
}

// A button pointing left, lighter while pressed.
void BackButton(cairo_t* cr, bool pressed) {
    const double r = 6, tip = 12;
    cairo_new_path(cr);
    cairo_move_to(cr, 2, BackH / 2);
    cairo_line_to(cr, 2 + tip, 2);
    cairo_line_to(cr, BackW - 2 - r, 2);
    cairo_arc(cr, BackW - 2 - r, 2 + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, BackW - 2, BackH - 2 - r);
    cairo_arc(cr, BackW - 2 - r, BackH - 2 - r, r, 0, 0.5 * M_PI);
    cairo_line_to(cr, 2 + tip, BackH - 2);
    cairo_close_path(cr);
    FillOutlined(cr, pressed ? Palette::Blue.Lighter(0.3) : Palette::Blue, 2, BackH - 2, 2.0);
}

// Draws one picture at scale 1 and 2; false when a file cannot be written.
bool Write(const std::filesystem::path& folder, const std::string& name, double w, double h,
           const std::function<void(cairo_t*)>& draw) {
    for (int scale : {1, 2}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w * scale), int(h * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        draw(cr);
        cairo_destroy(cr);
        const std::filesystem::path out = folder / (name + (scale == 2 ? "@2x" : "") + ".png");
        std::string why;
        const std::optional<std::string> png = ArtMaker::PngBytes(surface, why);
        cairo_surface_destroy(surface);
        if (!png) return CommandLine::CannotWrite(out.string(), why), false;
        if (!CommandLine::WriteOutput(out.string(), *png)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws the pull tab's pictures of the sample theme into FOLDER/images/.", "pulltabart"};
    std::string folder;
    app.add_option("FOLDER", folder, "the theme folder")->required()->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        const std::filesystem::path images = std::filesystem::path(folder) / "images";
        for (const auto& made : {images, images / "pulltab_bottom", images / "pulltab_top"}) {
            std::error_code error;
            if (std::filesystem::create_directories(made, error), error) return CommandLine::CannotWrite(made.string(), error.message());
        }
        if (!Write(images, "row", RowW, RowH, Row) || !Write(images, "back_bar", RowW, RowH, BackBar) ||
            !Write(images, "back_button", BackW, BackH, [](cairo_t* cr) { BackButton(cr, false); }) ||
            !Write(images, "back_button_down", BackW, BackH, [](cairo_t* cr) { BackButton(cr, true); }))
            return CommandLine::Failed;
        for (const char* edge : {"bottom", "top"}) {
            const bool hanging = std::string(edge) == "top";
            const std::filesystem::path pictures = images / (std::string("pulltab_") + edge);
            auto tab = [hanging](int look) { return [hanging, look](cairo_t* cr) { Tab(cr, look, hanging); }; };
            const bool ok = Write(pictures, "tab_news", TabW, TabH, tab(0)) &&
                            Write(pictures, "tab_news_expand", TabW, TabH, tab(1)) &&
                            Write(pictures, "tab_news_contract", TabW, TabH, tab(2)) &&
                            Write(pictures, "panel", PanelW, PanelH, PagePanel) &&
                            Write(pictures, "frame", PanelW, PanelH, PageFrame) &&
                            Write(pictures, "online", DotSide, DotSide, [](cairo_t* cr) { Dot(cr, Palette::Green); }) &&
                            Write(pictures, "offline", DotSide, DotSide, [](cairo_t* cr) { Dot(cr, Palette::Red); });
            if (!ok) return CommandLine::Failed;
        }
        return CommandLine::Succeeded;
    });
}
