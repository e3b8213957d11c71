/*
 * Keeps one process-wide flag in a relaxed atomic, which is enough since no other data is
 * published with it.
 */
#include "startup/drawing_path.hpp"

#include <atomic>

namespace mesk::ordra_gui {

namespace {
std::atomic<bool> g_opengl{false};
}

void register_drawing_path(bool opengl) { g_opengl.store(opengl, std::memory_order_relaxed); }
bool draws_with_opengl() { return g_opengl.load(std::memory_order_relaxed); }

}  // namespace mesk::ordra_gui
