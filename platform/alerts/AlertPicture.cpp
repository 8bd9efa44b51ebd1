// The window picture of the front alert: a dimmed game, a rounded box with the texts and the buttons,
// drawn by Cairo into a texture that is put over the window.
#include <GLES/gl.h>
#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/alerts/AlertView.h"

namespace Platform {
namespace {

// Heights and padding are in window pixels. With four message lines the box is 16 + 40 + 4 * 22 +
// 16 + 52 = 212 high.
constexpr int TitleHeight = 40;
constexpr int LineHeight = 22;
constexpr int MessageLines = 4;  // the fewest the box has room for
constexpr int ButtonRowHeight = 52;
constexpr int Padding = 16;

// Wrapping and drawing both take the font from here; if they differed, lines measured to fit would
// come out wider or narrower than the box allows.
void MessageFont(cairo_t* cr) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 16);
}

// The box's width in a window of that width.
int BoxWidth(int windowWidth) { return std::min(std::max(windowWidth * 6 / 10, 240), std::max(windowWidth - 20, 1)); }

// The most message lines a box in a window of that height holds: at least MessageLines.
size_t MostLines(int windowHeight) {
    // A window 480 high leaves 480 - 32 - 40 - 52 = 356, so 16 lines; one 200 high leaves 76,
    // which is 3 lines and is raised to 4.
    return size_t(std::max(MessageLines, (windowHeight - 2 * Padding - TitleHeight - ButtonRowHeight) / LineHeight));
}

// The message's words in lines that fit the width, at most `most` (the last one cut).
std::vector<std::string> WrapMessage(cairo_t* cr, const std::string& message, double width, size_t most) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    auto fits = [&](const std::string& text) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text.c_str(), &ext);
        return ext.x_advance <= width;
    };
    // Start may equal the size after a final separator; the word is then empty, so one closing
    // newline adds no blank line. An empty message gives no lines.
    while (start <= message.size()) {
        size_t end = message.find_first_of(" \n", start);
        std::string word = message.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = line.empty() ? word : line + " " + word;
        // Only a line that already holds text is broken, so a word wider than the box is kept
        // whole on a line of its own.
        if (!line.empty() && !fits(candidate)) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        // A newline closes the line even when it is empty, which keeps blank lines: "a\n\nb"
        // becomes "a", "" and "b".
        if (end != std::string::npos && message[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    // The caller's limit is at least MessageLines, so a last line remains to carry the dots.
    // Twenty lines with room for 16 become 16, the sixteenth ending in " ...".
    if (lines.size() > most) {
        lines.resize(most);
        lines.back() += " ...";
    }
    return lines;
}

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starting a new sub-path drops the current point that earlier text left behind; otherwise the
    // first arc would be joined to it by a stray line. The four quarter arcs run from the top
    // right corner round to the top left, and Cairo adds the straight sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
    cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.14159);
    cairo_arc(cr, x + r, y + r, r, 3.14159, 4.71239);
    cairo_close_path(cr);
}

void CentredText(cairo_t* cr, const std::string& text, double centreX, double baselineY) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_move_to(cr, centreX - ext.x_advance / 2, baselineY);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

std::vector<std::string> AlertView::MessageLinesFor(const std::string& message, int windowWidth, int windowHeight) {
    // Measuring text needs a Cairo context but no real picture, so one pixel is enough, and lines
    // can be counted without drawing.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    MessageFont(cr);
    auto lines = WrapMessage(cr, message, BoxWidth(windowWidth) - 2.0 * Padding, MostLines(windowHeight));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return lines;
}

// For a 640 by 480 window, two buttons and four lines, the box is 384 by 212 at (128, 134). The
// button row starts at y 294, and the buttons are 180 by 40 at (134, 300) and (326, 300).
AlertView::Layout AlertView::LayoutFor(int windowWidth, int windowHeight, size_t buttonCount, size_t messageLines) {
    Layout l{};
    l.Width = BoxWidth(windowWidth);
    // MostLines is never below MessageLines, which std::clamp needs: its lower bound may not
    // exceed the upper one.
    const size_t lines = std::clamp(messageLines, size_t(MessageLines), MostLines(windowHeight));
    l.Height = Padding + TitleHeight + int(lines) * LineHeight + Padding + ButtonRowHeight;
    l.X = (windowWidth - l.Width) / 2;
    // In a window shorter than the box the top stays at 0, so the title remains visible.
    l.Y = std::max((windowHeight - l.Height) / 2, 0);
    const int count = int(std::max<size_t>(buttonCount, 1));
    const int rowY = l.Y + l.Height - ButtonRowHeight;
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing makes each cell end where the next begins and spreads the
        // remainder: a width of 385 with three buttons gives cells of 128, 128 and 129.
        const int x0 = l.X + l.Width * i / count, x1 = l.X + l.Width * (i + 1) / count;
        l.Buttons.push_back({x0 + 6, rowY + 6, x1 - x0 - 12, ButtonRowHeight - 12});
    }
    return l;
}

// Builds the layout from the same message lines and size as Draw, so the areas that take clicks
// match the picture. Right and bottom edges are exclusive, and the gaps between buttons give -1.
int AlertView::ButtonAt(int windowWidth, int windowHeight, int x, int y) {
    if (shown_.empty()) return -1;
    const Alert& alert = shown_.front();
    const Layout l = LayoutFor(windowWidth, windowHeight, alert.Buttons.size(),
                               MessageLinesFor(alert.Message, windowWidth, windowHeight).size());
    for (size_t i = 0; i < l.Buttons.size(); ++i) {
        const auto& b = l.Buttons[i];
        if (x >= b.X && x < b.X + b.Width && y >= b.Y && y < b.Y + b.Height) return int(i);
    }
    return -1;
}

void AlertView::Draw(int windowWidth, int windowHeight) {
    if (shown_.empty() || windowWidth <= 0 || windowHeight <= 0) return;
    const Alert& alert = shown_.front();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, windowWidth, windowHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_paint(cr);

    const auto lines = MessageLinesFor(alert.Message, windowWidth, windowHeight);
    const Layout l = LayoutFor(windowWidth, windowHeight, alert.Buttons.size(), lines.size());
    RoundedRectangle(cr, l.X, l.Y, l.Width, l.Height, 12);
    cairo_set_source_rgba(cr, 0.12, 0.16, 0.30, 0.95);
    // The path is kept after filling so that the border strokes the same outline.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_set_source_rgb(cr, 1, 1, 1);
    CentredText(cr, alert.Title, l.X + l.Width / 2.0, l.Y + Padding + 26);
    // The title changed the font; the lines were wrapped in the message font and have to be drawn
    // in it.
    MessageFont(cr);
    for (size_t i = 0; i < lines.size(); ++i)
        CentredText(cr, lines[i], l.X + l.Width / 2.0, l.Y + Padding + TitleHeight + LineHeight * (double(i) + 0.8));

    // The layout has at least one rectangle even for no buttons, so both counts bound the loop.
    for (size_t i = 0; i < l.Buttons.size() && i < alert.Buttons.size(); ++i) {
        const auto& b = l.Buttons[i];
        RoundedRectangle(cr, b.X, b.Y, b.Width, b.Height, 8);
        cairo_set_source_rgba(cr, i == 0 ? 0.35 : 0.25, i == 0 ? 0.38 : 0.45, i == 0 ? 0.45 : 0.80, 1.0);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // The number shown is the digit key that ButtonForKey accepts for this button.
        std::string caption = std::to_string(i) + "  " + alert.Buttons[i];
        CentredText(cr, caption, b.X + b.Width / 2.0, b.Y + b.Height / 2.0 + 6);
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(surface);

    // Cairo's ARGB32 is premultiplied BGRA in memory on this machine; GL ES 1.1 takes RGBA.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo's rows may be padded, so the source steps by stride while the copy is packed tightly
    // for GL.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> rgba(size_t(windowWidth) * size_t(windowHeight) * 4);
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            const unsigned char* p = data + size_t(y) * size_t(stride) + size_t(x) * 4;
            unsigned char* q = rgba.data() + (size_t(y) * size_t(windowWidth) + size_t(x)) * 4;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
    // The pixel pointer belongs to the surface, which can go only now that the copy is complete.
    cairo_surface_destroy(surface);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, windowWidth, windowHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glEnable(GL_BLEND);
    // The colours are already multiplied by alpha, so the source factor is one; using alpha again
    // would darken them twice. The 0.45 black leaves 55% of the game's brightness around the box.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float w = float(windowWidth), h = float(windowHeight);
    const GLfloat vertices[8] = {0, 0, w, 0, 0, h, w, h};
    const GLfloat texcoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Texturing and the vertex and texture coordinate arrays are not switched on here; the caller
    // must have them enabled.
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);
}

}  // namespace Platform
