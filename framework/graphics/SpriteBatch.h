#pragma once
// Draws textured, tinted, rotated, scaled and flipped quads and text between Begin and End, in call order.
// Up to 128 quads sharing one texture go to GL in one draw call; each quad's tint rides in its vertices'
// colours, so only a change of texture, or a full batch, flushes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/graphics/BlendState.h"
#include "framework/graphics/SpriteEffects.h"
#include "framework/math/Color.h"
#include "framework/math/Matrix.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {

class GraphicsDevice;
class SpriteFont;
class Texture2D;

struct SpriteVertex {
    float X, Y;  // position in the projection's units
    float U, V;  // texture coordinate, normalised for the texture's storage
};
static_assert(sizeof(SpriteVertex) == 16);

// V0 top right, V1 bottom right, V2 top left, V3 bottom left (before rotation).
struct SpriteQuad {
    SpriteVertex V0, V1, V2, V3;
};
static_assert(sizeof(SpriteQuad) == 64);

// A texture argument: a plain pointer or the shared pointer content hands out.
class TextureArg {
public:
    TextureArg(const Texture2D* texture) : texture_(texture) {}
    TextureArg(const std::shared_ptr<Texture2D>& texture) : texture_(texture.get()) {}
    const Texture2D* get() const { return texture_; }

private:
    const Texture2D* texture_;
};

class SpriteBatch {
public:
    static constexpr int32_t MaxQuads = 128;

    explicit SpriteBatch(Graphics::GraphicsDevice* device);
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;
    ~SpriteBatch();

    Graphics::GraphicsDevice* GraphicsDevice() const { return device_; }
    static const Matrix IdentityTransform;

    void Begin();
    void Begin(SpriteSortMode sortMode, const BlendState* blendState);
    void Begin(SpriteSortMode sortMode, const BlendState* blendState, const SamplerState* samplerState,
               const DepthStencilState* depthStencilState, const RasterizerState* rasterizerState);
    void Begin(SpriteSortMode sortMode, const BlendState* blendState, const SamplerState* samplerState,
               const DepthStencilState* depthStencilState, const RasterizerState* rasterizerState, const Effect* effect);
    void Begin(SpriteSortMode sortMode, const BlendState* blendState, const SamplerState* samplerState,
               const DepthStencilState* depthStencilState, const RasterizerState* rasterizerState, const Effect* effect,
               const Matrix& transformMatrix);

    void Draw(TextureArg texture, Rectangle destination, Color color);
    void Draw(TextureArg texture, Vector2 position, Color color);
    void Draw(TextureArg texture, Rectangle destination, std::optional<Rectangle> source, Color color);
    void Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color);
    void Draw(TextureArg texture, Rectangle destination, std::optional<Rectangle> source, Color color, float rotation,
              Vector2 origin, SpriteEffects effects, float layerDepth);
    void Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color, float rotation,
              Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth);
    void Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color, float rotation,
              Vector2 origin, float scale, SpriteEffects effects, float layerDepth);

    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color);
    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color, float rotation,
                    Vector2 origin, float scale, SpriteEffects effects, float layerDepth);
    void DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color, float rotation,
                    Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth);

    void End();
    void Dispose();
    bool IsDisposed() const { return disposed_; }

    // Queues one sprite; every Draw overload and every glyph of a text ends here.
    void DrawInternal(const Texture2D* texture, Vector2 position, const Rectangle* source, Color color, float rotation,
                      Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth);

    int32_t QuadCount() const { return quadCount_; }
    bool QuadCountBelowMax() const { return quadCount_ < MaxQuads; }
    void ResetQuadCount() { quadCount_ = 0; }
    void AddQuad(const SpriteQuad& quad);
    const SpriteQuad* Quads() const { return vertexBlock_.get(); }
    const uint16_t* Indices() const { return indexBlock_.get(); }
    // The tint of each queued quad, once per vertex: bytes R, G, B, A.
    const uint32_t* VertexColors() const { return colorBlock_.get(); }
    static Vector2 ToTexCoord(float x, float y, float w, float h) { return Vector2(x / w, y / h); }

private:
    void BeginInternal(const BlendState* blend, const Matrix& transform);
    void DrawScaledTo(const Texture2D* texture, const Rectangle& destination, const std::optional<Rectangle>& source,
                      Color color, float rotation, Vector2 origin, SpriteEffects effects, float layerDepth);
    void FillIndices();
    void Flush();
    void SetQuadColor(int32_t quad, Color color);
    [[noreturn]] static void ThrowOrder();

    Graphics::GraphicsDevice* device_;
    const Texture2D* currentTexture_ = nullptr;
    std::unique_ptr<SpriteQuad[]> vertexBlock_;
    std::unique_ptr<uint16_t[]> indexBlock_;
    std::unique_ptr<uint32_t[]> colorBlock_;
    int32_t quadCount_ = 0;
    bool disposed_ = false;
    // The vertex buffer each flush streams its quads through; made at the first flush.
    uint32_t vertexBuffer_ = 0;
    bool begun_ = false;
    // The tint quads added with AddQuad take.
    Color currentTint_;
};

}  // namespace Corbel::Framework::Graphics
