#pragma once
// Records the largest single allocation and the sum of all (operator new, throwing or not) while a watch is open,
// to show that a decoder allocates in proportion to its input, not to what a
// header declares; and, when asked, refuses allocations from a size on, as a
// machine out of memory would. Link allocation_watch.cpp into the test program that uses it.

#include <cstddef>

namespace mesk::allocation_watch {

void start();
void stop();
std::size_t largest();
// The bytes of every allocation while the watch is open, freed or not.
std::size_t total();
// While the watch is open, an allocation of at least this many bytes fails
// (std::bad_alloc, or null for the nothrow forms); start() clears it.
void refuse_from(std::size_t bytes);

}  // namespace mesk::allocation_watch
