/*
 * Collects textured quads in fixed arrays and sends them to OpenGL in as few draw calls as the
 * order of textures allows. Begin sets up matrices and blending; the Draw overloads reduce their
 * arguments to DrawInternal, which writes one quad and flushes first when the texture changes or
 * the arrays are full. End flushes what remains. Quads, colours, the current texture and the tint
 * are shared between these calls, so drawing must happen between Begin and End, on a thread where
 * the GL context is current.
 */
#include "framework/graphics/SpriteBatch.h"

#include <GLES/gl.h>

#include <cmath>

#include "framework/core/Exceptions.h"
#include "framework/graphics/GLDrawCalls.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"

namespace Corbel::Framework::Graphics {

const Matrix SpriteBatch::IdentityTransform = Matrix::Identity;

SpriteBatch::SpriteBatch(Graphics::GraphicsDevice* device)
    : device_(device),
      vertexBlock_(std::make_unique<SpriteQuad[]>(MaxQuads)),
      indexBlock_(std::make_unique<uint16_t[]>(MaxQuads * 6)),
      colorBlock_(std::make_unique<uint32_t[]>(MaxQuads * 4)) {
    // The index pattern depends only on a quad's position, so it is written once and reused by
    // later flushes.
    FillIndices();
}

SpriteBatch::~SpriteBatch() {
    // Zero means no flush has created the buffer. Deleting it needs the GL context to be current.
    if (vertexBuffer_ != 0) {
        GLuint buffer = vertexBuffer_;
        glDeleteBuffers(1, &buffer);
    }
}

// Each quad becomes two triangles sharing the edge between its second and third vertices; quad 2
// gets 8, 9, 10 and 11, 10, 9. The indices are 16 bits wide, so MaxQuads may not exceed 16,384.
void SpriteBatch::FillIndices() {
    for (int q = 0; q < MaxQuads; ++q) {
        const uint16_t a = static_cast<uint16_t>(4 * q);
        uint16_t* i = &indexBlock_[static_cast<size_t>(q) * 6];
        i[0] = a;
        i[1] = a + 1;
        i[2] = a + 2;
        i[3] = a + 3;
        i[4] = a + 2;
        i[5] = a + 1;
    }
}

void SpriteBatch::ThrowOrder() { throw InvalidOperationException("Begin and End must come in pairs."); }

void SpriteBatch::Begin() { BeginInternal(&BlendState::AlphaBlend, IdentityTransform); }

// The sort mode is ignored: sprites appear in call order. The longer overloads likewise ignore
// their sampler, depth, rasterizer and effect arguments.
void SpriteBatch::Begin(SpriteSortMode, const BlendState* blendState) { BeginInternal(blendState, IdentityTransform); }

void SpriteBatch::Begin(SpriteSortMode, const BlendState* blendState, const SamplerState*, const DepthStencilState*,
                        const RasterizerState*) {
    BeginInternal(blendState, IdentityTransform);
}

void SpriteBatch::Begin(SpriteSortMode, const BlendState* blendState, const SamplerState*, const DepthStencilState*,
                        const RasterizerState*, const Effect*) {
    BeginInternal(blendState, IdentityTransform);
}

void SpriteBatch::Begin(SpriteSortMode, const BlendState* blendState, const SamplerState*, const DepthStencilState*,
                        const RasterizerState*, const Effect*, const Matrix& transformMatrix) {
    BeginInternal(blendState, transformMatrix);
}

void SpriteBatch::BeginInternal(const BlendState* blend, const Matrix& transform) {
    if (begun_ || disposed_) ThrowOrder();
    // Checked before begun_ is set, so a rejected Begin leaves the batch closed and usable.
    if (!blend) throw ArgumentNullException("blendState");
    begun_ = true;
    // Without a device the projection already loaded in OpenGL stays in force.
    if (device_) device_->ApplyProjection();
    // ApplyProjection leaves the projection matrix selected, so the mode must change before the
    // sprite transform is loaded.
    glMatrixMode(GL_MODELVIEW);
    const float m[16] = {transform.M11, transform.M12, transform.M13, transform.M14, transform.M21, transform.M22,
                         transform.M23, transform.M24, transform.M31, transform.M32, transform.M33, transform.M34,
                         transform.M41, transform.M42, transform.M43, transform.M44};
    glLoadMatrixf(m);
    // With no depth test, a later sprite covers an earlier one.
    glDisable(GL_DEPTH_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    blend->Apply();
    // Forgetting the texture makes the first sprite select its own.
    currentTexture_ = nullptr;
}

void SpriteBatch::DrawScaledTo(const Texture2D* texture, const Rectangle& destination,
                               const std::optional<Rectangle>& source, Color color, float rotation, Vector2 origin,
                               SpriteEffects effects, float layerDepth) {
    // An empty destination draws nothing, and it returns before DrawInternal checks for Begin.
    if (destination.Width == 0 || destination.Height == 0) return;
    const float w = static_cast<float>(source ? source->Width : texture->Width());
    const float h = static_cast<float>(source ? source->Height : texture->Height());
    // A 64x32 destination with a 32x32 source gives a scale of (2, 1). The origin therefore stays
    // in source pixels.
    const Vector2 scale(static_cast<float>(destination.Width) / w, static_cast<float>(destination.Height) / h);
    DrawInternal(texture, Vector2(static_cast<float>(destination.X), static_cast<float>(destination.Y)),
                 source ? &*source : nullptr, color, rotation, origin, scale, effects, layerDepth);
}

void SpriteBatch::Draw(TextureArg texture, Rectangle destination, Color color) {
    // The check has to come first because DrawScaledTo may read the texture's size before
    // DrawInternal tests for null.
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawScaledTo(texture.get(), destination, std::nullopt, color, 0.0f, Vector2(0, 0), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(TextureArg texture, Vector2 position, Color color) {
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawInternal(texture.get(), position, nullptr, color, 0.0f, Vector2(0, 0), Vector2(1, 1), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(TextureArg texture, Rectangle destination, std::optional<Rectangle> source, Color color) {
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawScaledTo(texture.get(), destination, source, color, 0.0f, Vector2(0, 0), SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color) {
    if (!texture.get()) throw ArgumentNullException("texture");
    // The pointer refers to this call's own parameter; DrawInternal copies the rectangle and does
    // not keep the address.
    DrawInternal(texture.get(), position, source ? &*source : nullptr, color, 0.0f, Vector2(0, 0), Vector2(1, 1),
                 SpriteEffects::None, 0.0f);
}

void SpriteBatch::Draw(TextureArg texture, Rectangle destination, std::optional<Rectangle> source, Color color,
                       float rotation, Vector2 origin, SpriteEffects effects, float layerDepth) {
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawScaledTo(texture.get(), destination, source, color, rotation, origin, effects, layerDepth);
}

void SpriteBatch::Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color,
                       float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth) {
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawInternal(texture.get(), position, source ? &*source : nullptr, color, rotation, origin, scale, effects,
                 layerDepth);
}

void SpriteBatch::Draw(TextureArg texture, Vector2 position, std::optional<Rectangle> source, Color color,
                       float rotation, Vector2 origin, float scale, SpriteEffects effects, float layerDepth) {
    if (!texture.get()) throw ArgumentNullException("texture");
    DrawInternal(texture.get(), position, source ? &*source : nullptr, color, rotation, origin, Vector2(scale, scale),
                 effects, layerDepth);
}

void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color) {
    // The short form means no rotation, a zero origin and unit scale.
    font.DrawInto(*this, text, position, color, 0.0f, Vector2(0, 0), Vector2(1, 1), SpriteEffects::None, 1.0f);
}

void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color,
                             float rotation, Vector2 origin, float scale, SpriteEffects effects, float layerDepth) {
    font.DrawInto(*this, text, position, color, rotation, origin, Vector2(scale, scale), effects, layerDepth);
}

void SpriteBatch::DrawString(const SpriteFont& font, std::string_view text, Vector2 position, Color color,
                             float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth) {
    font.DrawInto(*this, text, position, color, rotation, origin, scale, effects, layerDepth);
}

// The unnamed last parameter is the layer depth, which has no effect on the drawing order.
void SpriteBatch::DrawInternal(const Texture2D* texture, Vector2 position, const Rectangle* source, Color color,
                               float rotation, Vector2 origin, Vector2 scale, SpriteEffects effects, float) {
    if (!texture) throw ArgumentNullException("texture");
    if (!begun_ || disposed_) ThrowOrder();
    // Drawing textures A, A, B, A costs three draw calls, so grouping sprites by texture saves
    // flushes. A full array also flushes, even for the same texture.
    if (!(texture == currentTexture_ && quadCount_ < MaxQuads)) {
        if (currentTexture_) Flush();
        currentTexture_ = texture;
    }
    // Remembered for AddQuad, which takes no colour of its own.
    currentTint_ = color;
    const Rectangle src = source ? *source : texture->Bounds();
    // cos 0 and sin 0 are exactly 1 and 0; most sprites are not rotated.
    const float c = rotation == 0.0f ? 1.0f : static_cast<float>(std::cos(static_cast<double>(rotation)));
    const float s = rotation == 0.0f ? 0.0f : static_cast<float>(std::sin(static_cast<double>(rotation)));
    // Scale is applied before rotation, so a turned sprite is stretched along its own axes and not
    // the screen's.
    const float m11 = c * scale.X, m12 = s * scale.X;
    const float m21 = -s * scale.Y, m22 = c * scale.Y;
    // The translation places the origin exactly on the position. With position (100, 50), origin
    // (16, 16), scale 2 and no rotation, the top-left corner lands at (68, 18).
    const float tx = position.X - (origin.X * m11 + origin.Y * m21);
    const float ty = position.Y - (origin.X * m12 + origin.Y * m22);
    const float w = static_cast<float>(src.Width), h = static_cast<float>(src.Height);

    // Bit 0 flips horizontally, and the bits from 8 up flip vertically: a value of 256 gives fv 1.
    // The formulas below need both flags to be 0 or 1.
    const int32_t fh = static_cast<int32_t>(effects) & 1;
    const int32_t fv = static_cast<int32_t>(effects) >> 8;
    const float su = texture->TexCoordScaleU(), sv = texture->TexCoordScaleV();
    // Flipping swaps the texture edges and leaves the corners alone. For X 32 and width 16, right
    // and left are 48 and 32, or 32 and 48 when flipped; su then scales texels to texture
    // coordinates.
    const float uRight = static_cast<float>(src.X + src.Width * (1 - fh)) * su;
    const float uLeft = static_cast<float>(src.X + src.Width * fh) * su;
    const float vTop = static_cast<float>(src.Y + src.Height * fv) * sv;
    const float vBottom = static_cast<float>(src.Y + src.Height * (1 - fv)) * sv;

    // The corners are stored top right, bottom right, top left, bottom left, an order that works
    // both as a strip and with the shared indices.
    SpriteQuad& q = vertexBlock_[static_cast<size_t>(quadCount_)];
    q.V0 = {w * m11 + tx, w * m12 + ty, uRight, vTop};
    q.V1 = {w * m11 + h * m21 + tx, w * m12 + h * m22 + ty, uRight, vBottom};
    q.V2 = {tx, ty, uLeft, vTop};
    q.V3 = {h * m21 + tx, h * m22 + ty, uLeft, vBottom};
    SetQuadColor(quadCount_, color);
    ++quadCount_;
}

void SpriteBatch::SetQuadColor(int32_t quad, Color color) {
    uint32_t* c = &colorBlock_[static_cast<size_t>(quad) * 4];
    // OpenGL reads a colour per vertex, so the tint is repeated for the four corners.
    c[0] = c[1] = c[2] = c[3] = color.GetPackedValue();
}

// Takes a finished quad and joins it to the current texture and tint. Unlike DrawInternal it
// throws when the arrays are full instead of flushing.
void SpriteBatch::AddQuad(const SpriteQuad& quad) {
    if (disposed_) ThrowOrder();
    if (quadCount_ >= MaxQuads) throw InvalidOperationException("The sprite batch is full.");
    vertexBlock_[static_cast<size_t>(quadCount_)] = quad;
    SetQuadColor(quadCount_, currentTint_);
    ++quadCount_;
}

void SpriteBatch::Flush() {
    if (quadCount_ == 0) return;
    // Quads added straight after Begin have no texture to draw with.
    if (!currentTexture_) {
        quadCount_ = 0;
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, currentTexture_->GLName());
    // Clamping keeps filtering at a sprite's edge from picking up texels of the opposite side. The
    // setting belongs to the bound texture, so it follows the bind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Streamed through a vertex buffer: on this driver a flush of one quad costs far less than from a
    // client-side array (see bench/graphics). The quads come first, their vertices' colours behind them.
    const auto quads = static_cast<size_t>(quadCount_);
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(SpriteQuad) * quads);
    const auto colorBytes = static_cast<GLsizeiptr>(sizeof(uint32_t) * 4 * quads);
    // The colours start after room for MaxQuads quads, whatever the current count, so their offset
    // is a constant.
    constexpr auto colorsAt = static_cast<GLsizeiptr>(sizeof(SpriteQuad) * MaxQuads);
    if (vertexBuffer_ == 0) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        vertexBuffer_ = buffer;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Fresh storage each flush (the old goes when its draw is done), so no flush waits for the last draw.
    glBufferData(GL_ARRAY_BUFFER, colorsAt + static_cast<GLsizeiptr>(sizeof(uint32_t) * 4 * MaxQuads), nullptr,
                 GL_DYNAMIC_DRAW);
    // Just the filled part of each array is copied, although storage is allocated for a full
    // batch.
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertexBlock_.get());
    glBufferSubData(GL_ARRAY_BUFFER, colorsAt, colorBytes, colorBlock_.get());
    // Offsets into the bound buffer, passed as pointers.
    glVertexPointer(2, GL_FLOAT, sizeof(SpriteVertex), reinterpret_cast<const void*>(uintptr_t{0}));
    // The texture coordinates follow two 4-byte position floats, hence the offset of 8.
    glTexCoordPointer(2, GL_FLOAT, sizeof(SpriteVertex), reinterpret_cast<const void*>(uintptr_t{8}));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(uint32_t), reinterpret_cast<const void*>(static_cast<uintptr_t>(colorsAt)));
    // A single quad goes out as a strip without indices. For more, the indices are read from
    // client memory, which requires that no element array buffer is bound.
    if (quadCount_ == 1)
        GLDrawCalls::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    else
        GLDrawCalls::DrawElements(GL_TRIANGLES, quadCount_ * 6, GL_UNSIGNED_SHORT, indexBlock_.get());
    // Unbinding lets later client-side array pointers be read as addresses again, not as offsets
    // into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // The texture is kept, so further sprites with it carry on in the emptied arrays.
    quadCount_ = 0;
}

void SpriteBatch::End() {
    if (!begun_ || disposed_) ThrowOrder();
    // Quads are sent before the batch closes, while the matrices and blending set by Begin still
    // apply.
    Flush();
    begun_ = false;
}

// Frees the CPU arrays and drops unflushed quads; the GL buffer stays until the destructor. Later
// Begin, End and AddQuad calls throw because they test disposed_ before touching the arrays.
void SpriteBatch::Dispose() {
    if (disposed_) throw ObjectDisposedException("SpriteBatch");
    disposed_ = true;
    vertexBlock_.reset();
    indexBlock_.reset();
    colorBlock_.reset();
}

}  // namespace Corbel::Framework::Graphics
