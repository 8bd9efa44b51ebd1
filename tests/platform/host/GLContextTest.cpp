/*
 * Draws into an 8 by 4 headless context and checks that ReadPixels gives four bytes a pixel, top
 * row first, although GL counts rows from the bottom.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "platform/host/GLContext.h"

TEST(GLContext, HeadlessClearReadsBackTopRowFirst) {
    auto gl = Platform::GLContext::CreateHeadless(8, 4);
    ASSERT_EQ(gl->Width(), 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Paint the top row (GL window y = 3) green.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 3, 8, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    auto px = gl->ReadPixels();
    ASSERT_EQ(px.size(), 8u * 4 * 4);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    // Byte 96 starts row 3, the bottom one, still red.
    size_t last = (3 * 8) * 4;
    EXPECT_EQ(px[last], 255);
    EXPECT_EQ(px[last + 1], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VERSION)) != nullptr ? "ok" : "none", "ok");
}
