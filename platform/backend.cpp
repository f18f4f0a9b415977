/*
 * Holds the pointer to the chosen back end, which SelectBackend switches as a whole.
 */
#include "platform/backend.h"

#include "platform/backend_ops.h"

namespace plat {

const Backend* g_backend = &kHeadlessBackend;

void SelectBackend(BackendKind kind) {
    g_backend = kind == BackendKind::Sdl ? &kSdlBackend : &kHeadlessBackend;
}

}  // namespace plat
