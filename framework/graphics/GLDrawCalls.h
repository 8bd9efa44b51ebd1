#pragma once
// The two GL draw entry points the sprite batch calls, through pointers a test may wrap to count calls.
namespace Corbel::Framework::Graphics::GLDrawCalls {

using DrawArraysFunction = void (*)(unsigned int mode, int first, int count);
using DrawElementsFunction = void (*)(unsigned int mode, int count, unsigned int type, const void* indices);

extern DrawArraysFunction DrawArrays;
extern DrawElementsFunction DrawElements;

// The real GL functions.
void GLDrawArrays(unsigned int mode, int first, int count);
void GLDrawElements(unsigned int mode, int count, unsigned int type, const void* indices);

}  // namespace Corbel::Framework::Graphics::GLDrawCalls
