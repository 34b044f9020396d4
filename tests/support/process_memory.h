// The process's own memory, for leak tests. Under Wine 8 GetProcessMemoryInfo answers with
// the working set (resident pages) and the page-file usage (committed private memory, the
// figure that grows with every allocation that is not given back); PrivateUsage stays 0
// there, so the page-file figure is the one to compare.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdint>

struct ProcessMemory {
    uint64_t committed = 0;   // PagefileUsage
    uint64_t workingSet = 0;  // WorkingSetSize
};

inline ProcessMemory SampleProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ProcessMemory result;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        result.committed = counters.PagefileUsage;
        result.workingSet = counters.WorkingSetSize;
    }
    return result;
}

// Growth from `before` to `after` in KiB, negative when memory was given back.
inline int64_t CommittedGrowthKiB(const ProcessMemory& before, const ProcessMemory& after) {
    return (static_cast<int64_t>(after.committed) - static_cast<int64_t>(before.committed)) / 1024;
}
