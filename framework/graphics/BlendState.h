#pragma once
// The GL blend factors a sprite batch switches on when it begins.
#include <cstdint>
#include <string>

namespace Corbel::Framework::Graphics {

class BlendState {
public:
    BlendState(int32_t sourceFactor, int32_t destinationFactor, std::string name);

    static const BlendState AlphaBlend;        // premultiplied alpha; the default
    static const BlendState NonPremultiplied;
    static const BlendState Additive;
    static const BlendState Opaque;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int32_t SourceFactor() const { return source_; }
    int32_t DestinationFactor() const { return destination_; }

    // Enables blending with this state's factors.
    void Apply() const;

private:
    std::string name_;
    int32_t source_;
    int32_t destination_;
};

// These exist so that SpriteBatch::Begin has its usual parameters; they carry nothing.
enum class SpriteSortMode { Deferred, Immediate, Texture, BackToFront, FrontToBack };
class SamplerState {};
class DepthStencilState {};
class RasterizerState {};
class Effect {};

}  // namespace Corbel::Framework::Graphics
