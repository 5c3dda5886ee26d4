#pragma once

namespace vantor {

// The C library's heap keeps what the program frees for later allocations;
// these give it back to the system instead.
// Before any thread starts: the heap gives back its free top once it passes a
// small fixed size (instead of a size that grows with the largest block freed).
void KeepFreeHeapSmall();
// Gives back every free stretch of whole pages the heap holds now (the start's
// passing allocations, once it has settled).
void ReturnFreeHeap();

} // namespace vantor
