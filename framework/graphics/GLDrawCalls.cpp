/*
 * Forwards the two draw calls to OpenGL and sets the replaceable pointers to these forwarders, so
 * drawing works until a caller swaps them.
 */
#include "framework/graphics/GLDrawCalls.h"

#include <GLES/gl.h>

namespace Corbel::Framework::Graphics::GLDrawCalls {

void GLDrawArrays(unsigned int mode, int first, int count) { glDrawArrays(mode, first, count); }
void GLDrawElements(unsigned int mode, int count, unsigned int type, const void* indices) {
    glDrawElements(mode, count, type, indices);
}

DrawArraysFunction DrawArrays = GLDrawArrays;
DrawElementsFunction DrawElements = GLDrawElements;

}  // namespace Corbel::Framework::Graphics::GLDrawCalls
