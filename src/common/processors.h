#pragma once

namespace vantor {

// How many processors the program may run on: those its affinity allows (a
// cpuset or taskset may give it fewer than the machine has), at least one.
// Found once.
unsigned UsableProcessors();

} // namespace vantor
