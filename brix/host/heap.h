// Process-wide heap settings for a run over a large input.
#pragma once

namespace brix::host {

// Sets up this process's heap for the records of a header of tens of megabytes: large blocks stay in
// the heap, freed memory stays for reuse by the next parse instead of going back to the kernel, and
// the heap grows in large steps that the kernel may back with huge pages (far fewer page faults).
// Call once, early in main; it changes no result. Does nothing under an allocator of its own (the
// sanitizers') beyond the malloc settings.
void PrepareHeapForLargeInputs();

}  // namespace brix::host
