/*
 * Hosts the demo's scenes in the framework's game loop. Construction takes a landscape back buffer
 * size from the device facts, and loading creates the scenes in ascending order. Updates and draws
 * then visit them in that order before handing on to the base game. The rectangle helper draws
 * directly through GL and relies on a projection set beforehand.
 */
#include "app/demo/DemoGame.h"

#include <GLES/gl.h>

#include <algorithm>

#include "framework/math/Color.h"
#include "platform/host/DeviceFacts.h"

namespace ZellCore::Demo {

using Corbel::Framework::Color;
using Corbel::Framework::DisplayOrientation;
using Corbel::Framework::GameTime;
using Corbel::Framework::GraphicsDeviceManager;
namespace Graphics = Corbel::Framework::Graphics;

void FillRectangle(float x, float y, float w, float h, float r, float g, float b, float a) {
    // The corners zigzag, so the four-vertex strip covers the rectangle with two triangles.
    const GLfloat v[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Back to white, so later textured drawing is not tinted.
    glColor4f(1, 1, 1, 1);
}

DemoGame::DemoGame() : graphics_(std::make_unique<GraphicsDeviceManager>(this)) {
    graphics_->SupportedOrientations = DisplayOrientation::LandscapeLeft | DisplayOrientation::LandscapeRight;
    const auto& facts = Platform::DeviceFacts::Current();
    // Landscape back buffer: the tablet's 1024 x 768, the phone's 480 x 320 (568 wide on the tall phone).
    screenWidth_ = facts.ScreenHeightPoints;
    screenHeight_ = facts.ScreenWidthPoints;
    graphics_->PreferredBackBufferWidth = screenWidth_;
    graphics_->PreferredBackBufferHeight = screenHeight_;
}

DemoGame::~DemoGame() = default;

void DemoGame::LoadContent() {
    Game::LoadContent();
    auto entries = DemoScenes();
    // Stable, so scenes with equal Order keep their list order; the current list runs -10, 0, 10,
    // 900, 1000.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Order < b.Order; });
    scenes_.clear();
    for (const auto& e : entries) scenes_.push_back(e.Create());
}

void DemoGame::Update(const GameTime& time) {
    ++updates_;
    for (auto& s : scenes_) s->Update(time);
    Game::Update(time);
}

void DemoGame::Draw(const GameTime& time) {
    ++draws_;
    Graphics::GraphicsDevice* device = GraphicsDevice();
    if (device) {
        device->Clear(Color(24, 32, 48, 255));
        device->ApplyProjection();
        for (auto& s : scenes_) s->Draw(*device, time);
    }
    Game::Draw(time);
}

}  // namespace ZellCore::Demo
