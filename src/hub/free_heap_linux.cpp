/*
 * Sets glibc malloc's trimming: a fixed threshold early, a full trim on request.
 */
#include "hub/free_heap.h"

#include <malloc.h>

namespace vantor {

namespace {
constexpr int kTrimThreshold = 128 * 1024;
}

void KeepFreeHeapSmall() { ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold); }

void ReturnFreeHeap() { ::malloc_trim(0); }

} // namespace vantor
