// Warm up, then expect flat: the leak check of every test that repeats something many times.
// The first rounds of almost anything make objects the process keeps for good (Wine's brushes
// of system colours, cached DCs, fonts, pictures); after them the GDI objects of the process
// must stay exactly where they were and its committed memory must not grow by more than a
// little allocator slack.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/gdi_count.h"
#include "tests/support/process_memory.h"

struct ResourceSample {
    int32_t gdi = -1;
    ProcessMemory memory;
};

inline ResourceSample SampleResources() {
    return {GdiObjectCount(), SampleProcessMemory()};
}

// How a repeated step is measured.
struct FlatCheck {
    std::string what = {};        // named in the figures and in failure messages
    int warmUps = 0;              // steps run before the first sample
    int steps = 0;                // steps measured after it
    int sampleEvery = 0;          // a sample every so many steps too (0: only the middle)
    int64_t maxGrowthKiB = 1024;  // committed memory, first sample to last (negative: not checked)
    int64_t maxLateGrowthKiB = -1;      // committed memory, middle to last (negative: not checked)
    int progressEvery = 0;              // a line on the error stream every so many steps (0: none)
    std::function<void()> settle = {};  // run before each sample: let work in flight finish
};

// Runs step(0) .. step(warmUps - 1), samples, runs step(0) .. step(steps - 1) with samples in
// the middle (and every sampleEvery steps), and after the last sample expects every sample's
// GDI count to equal the first one and the committed memory to have grown less than the
// limits. Prints the figures; stops at the first step after which the test has failed.
inline void ExpectFlat(const FlatCheck& check, const std::function<void(int)>& step) {
    auto sample = [&] {
        if (check.settle) {
            check.settle();
        }
        return SampleResources();
    };
    for (int i = 0; i < check.warmUps; ++i) {
        step(i);
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << check.what << ": stopped at warm-up step " << i;
            return;
        }
    }
    const ResourceSample first = sample();
    ASSERT_GT(first.gdi, 0) << "GDI objects cannot be counted here";
    const ULONGLONG startedAt = GetTickCount64();
    const int middle = check.steps / 2;
    ResourceSample atMiddle = first;
    std::vector<ResourceSample> between;
    for (int i = 0; i < check.steps; ++i) {
        step(i);
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << check.what << ": stopped at step " << i;
            return;
        }
        const int done = i + 1;
        if (check.progressEvery > 0 && done % check.progressEvery == 0 && done < check.steps) {
            std::fprintf(stderr, "  %s: %d of %d in %llu s\n", check.what.c_str(), done,
                         check.steps, (GetTickCount64() - startedAt) / 1000);
        }
        if (done == middle) {
            atMiddle = sample();
        } else if (check.sampleEvery > 0 && done % check.sampleEvery == 0 && done < check.steps) {
            between.push_back(sample());
        }
    }
    const ResourceSample last = sample();
    int32_t lowest = first.gdi, highest = first.gdi;
    for (const ResourceSample& s : between) {
        lowest = s.gdi < lowest ? s.gdi : lowest;
        highest = s.gdi > highest ? s.gdi : highest;
    }
    const std::string spread = between.empty() ? std::string()
                                               : " (" + std::to_string(lowest) + " to " +
                                                     std::to_string(highest) + " between)";
    std::printf(
        "  %s x %d in %llu s: GDI objects %d, %d in the middle, %d at the end%s; committed %llu "
        "KiB, %llu KiB, %llu KiB\n",
        check.what.c_str(), check.steps, (GetTickCount64() - startedAt) / 1000, first.gdi,
        atMiddle.gdi, last.gdi, spread.c_str(),
        static_cast<unsigned long long>(first.memory.committed / 1024),
        static_cast<unsigned long long>(atMiddle.memory.committed / 1024),
        static_cast<unsigned long long>(last.memory.committed / 1024));
    EXPECT_EQ(atMiddle.gdi, first.gdi) << check.what << ": in the middle";
    EXPECT_EQ(last.gdi, first.gdi) << check.what << ": at the end";
    EXPECT_EQ(lowest, first.gdi) << check.what << ": between";
    EXPECT_EQ(highest, first.gdi) << check.what << ": between";
    if (check.maxGrowthKiB >= 0) {
        EXPECT_LT(CommittedGrowthKiB(first.memory, last.memory), check.maxGrowthKiB)
            << check.what << ": committed memory";
    }
    if (check.maxLateGrowthKiB >= 0) {
        EXPECT_LT(CommittedGrowthKiB(atMiddle.memory, last.memory), check.maxLateGrowthKiB)
            << check.what << ": committed memory, second half";
    }
}
