// The heap that the test program holds, counted by its own operator new: enough to show that
// a piece of code keeps its memory bounded while it reads a large input.
#pragma once

#include <cstddef>

namespace HeapPeak {

// Starts a measurement: the peak becomes what is held now.
void Reset();
// The most bytes held at once since Reset, beyond what was held then.
std::size_t Growth();
// Has operator new throw std::bad_alloc, as when the system has no more memory, rather than hold
// more than growth bytes beyond what was held at Reset; 0 lifts the limit.
void Limit(std::size_t growth);

}  // namespace HeapPeak
