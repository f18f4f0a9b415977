#include "platform/backend.h"

namespace plat {

namespace {
// Headless by default, so that a test which forgets to choose never opens a window.
BackendKind g_backend = BackendKind::Headless;
}  // namespace

void SelectBackend(BackendKind kind) { g_backend = kind; }
BackendKind CurrentBackend() { return g_backend; }

}  // namespace plat
