# Sound effects and music: the music is rendered through FluidSynth and encoded with libvorbisenc.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(vumi-assets PRIVATE PkgConfig::FLUIDSYNTH PkgConfig::VORBIS)
