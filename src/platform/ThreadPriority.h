#pragma once

namespace korvani {

// Lets the calling thread run only when nothing else wants the processor, where the host allows
// it; elsewhere the thread keeps its priority.
void LowerThisThreadToIdlePriority();

}  // namespace korvani
