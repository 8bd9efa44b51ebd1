/*
 * Defines the preset blend factor pairs and hands a state's pair to OpenGL.
 */
#include "framework/graphics/BlendState.h"

#include <GLES/gl.h>

namespace Corbel::Framework::Graphics {

// A source factor of one expects colours already multiplied by their alpha; NonPremultiplied does
// that multiplication while blending.
const BlendState BlendState::AlphaBlend(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, "BlendState.AlphaBlend");
const BlendState BlendState::NonPremultiplied(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, "BlendState.NonPremultiplied");
const BlendState BlendState::Additive(GL_SRC_ALPHA, GL_ONE, "BlendState.Additive");
const BlendState BlendState::Opaque(GL_ONE, GL_ZERO, "BlendState.Opaque");

BlendState::BlendState(int32_t sourceFactor, int32_t destinationFactor, std::string name)
    : name_(std::move(name)), source_(sourceFactor), destination_(destinationFactor) {}

// Blending stays enabled even for Opaque, whose factors of one and zero simply replace the
// destination.
void BlendState::Apply() const {
    glEnable(GL_BLEND);
    glBlendFunc(static_cast<GLenum>(source_), static_cast<GLenum>(destination_));
}

}  // namespace Corbel::Framework::Graphics
