#pragma once
// Which renderer a window on a real display draws through.

namespace plat {

// Whether an OpenGL GL_RENDERER string names a rasteriser that runs on the processor rather than
// on a graphics card (Mesa's llvmpipe, softpipe and swrast, SwiftShader, ...).
bool SoftwareRasteriser(const char* glRenderer);

// Whether a window should give up the accelerated renderer it got (SDL's name `renderer`, its
// GL_RENDERER `glRenderer`, null when it is not OpenGL) for SDL's plain software renderer, under
// the video driver `videoDriver`: only when that renderer is OpenGL on the processor and the
// window system takes the software renderer's pixels itself (X11), never when the user named a
// renderer (`requested`, SDL_RENDER_DRIVER, non-empty).
bool PreferSoftwareRenderer(const char* requested, const char* videoDriver, const char* renderer,
                            const char* glRenderer);

}  // namespace plat
