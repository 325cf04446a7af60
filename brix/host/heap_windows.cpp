// Heap settings of the brix process on Windows: the system heap needs none, and large pages are
// granted only to processes with a privilege that a build script does not hold.
#include "heap.h"

namespace brix::host {

void PrepareHeapForLargeInputs() {}

void AdviseLargePages(void*, size_t) {}

}  // namespace brix::host
