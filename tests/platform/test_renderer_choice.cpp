// The real display's renderer: OpenGL on a graphics card is kept, OpenGL on the processor gives
// way to SDL's plain software renderer where X11 takes its pixels directly.
#include <gtest/gtest.h>

#include "platform/renderer_choice.h"

namespace {

TEST(RendererChoice, SoftwareRasterisersByTheirGlRendererNames) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glRenderer ? c.glRenderer : "(null)");
        EXPECT_EQ(plat::SoftwareRasteriser(c.glRenderer), c.software);
    }
}

TEST(RendererChoice, SoftwareRendererOnlyForOpenGlOnTheProcessorUnderX11) {
    struct Case {
        const char* requested;
        const char* videoDriver;
        const char* renderer;
        const char* glRenderer;
        bool software;
    };
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const Case cases[] = {
        {nullptr, "x11", "opengl", llvmpipe, true},
        {"", "x11", "opengles2", llvmpipe, true},
        {nullptr, "x11", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},  // a card
        {nullptr, "x11", "opengl", nullptr, false},       // its name unknown: kept
        {"opengl", "x11", "opengl", llvmpipe, false},     // the user asked for it
        {"software", "x11", "software", nullptr, false},  // already what the user asked for
        {nullptr, "wayland", "opengl", llvmpipe, false},  // its software surface goes through GL
        {nullptr, nullptr, "opengl", llvmpipe, false},
        {nullptr, "x11", "software", llvmpipe, false},
        {nullptr, "x11", nullptr, llvmpipe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.requested ? c.requested : "-") << " " << (c.videoDriver ? c.videoDriver : "-")
                     << " " << (c.renderer ? c.renderer : "-") << " " << (c.glRenderer ? c.glRenderer : "-"));
        EXPECT_EQ(plat::PreferSoftwareRenderer(c.requested, c.videoDriver, c.renderer, c.glRenderer),
                  c.software);
    }
}

}  // namespace
