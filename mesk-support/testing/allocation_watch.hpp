#pragma once
// Records the largest single allocation (operator new, throwing or not) while a watch is open,
// to show that a decoder allocates in proportion to its input, not to what a
// header declares. Link allocation_watch.cpp into the test program that uses it.

#include <cstddef>

namespace mesk::allocation_watch {

void start();
void stop();
std::size_t largest();

}  // namespace mesk::allocation_watch
