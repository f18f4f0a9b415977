/*
 * Decides from driver and renderer names whether to swap an OpenGL renderer for SDL's software
 * one. Names are compared in lower case, and a null name counts as empty, so it matches nothing.
 */
#include "platform/renderer_choice.h"

#include <cctype>
#include <string>

namespace plat {

namespace {

std::string Lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool SoftwareRasteriser(const char* glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* known : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (name.find(known) != std::string::npos) return true;
    }
    return false;
}

bool PreferSoftwareRenderer(const char* requested, const char* videoDriver, const char* renderer,
                            const char* glRenderer) {
    if (requested && *requested) return false;
    if (Lower(videoDriver) != "x11") return false;
    // Compares the prefix only, so "opengles2" passes as well as "opengl".
    if (Lower(renderer).compare(0, 6, "opengl") != 0) return false;
    return SoftwareRasteriser(glRenderer);
}

}  // namespace plat
