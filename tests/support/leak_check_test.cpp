// The kit's leak check: a step that keeps nothing passes, one object or some memory kept per
// step fails it, and what the first steps make for good is left to the warm-up.
#include "tests/support/leak_check.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<HPEN> keptPens;
std::vector<std::vector<char>> keptBlocks;

void MakeAndDeleteAPen(int i) {
    DeleteObject(CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
}

void KeepAPen(int i) {
    keptPens.push_back(CreatePen(PS_SOLID, 1, RGB(i, 0, 0)));
}

void KeepAPenTheFirstTime(int i) {
    if (keptPens.empty()) {
        KeepAPen(i);
    }
    MakeAndDeleteAPen(i);
}

// 256 KiB kept and written to, so the pages are committed.
void KeepABlock(int) {
    keptBlocks.emplace_back(256 * 1024, 'x');
}

void ReleaseWhatWasKept() {
    for (HPEN pen : keptPens) {
        DeleteObject(pen);
    }
    keptPens.clear();
    keptBlocks.clear();
}

// The failures ExpectFlat reports, caught rather than failing the test.
std::vector<std::string> FailuresOf(const FlatCheck& check, void (*step)(int)) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter catcher(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        ExpectFlat(check, step);
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) {
        messages.push_back(results.GetTestPartResult(i).message());
    }
    return messages;
}

// How many of `failures` say `text`.
int Saying(const std::vector<std::string>& failures, const std::string& text) {
    int count = 0;
    for (const std::string& failure : failures) {
        count += failure.find(text) != std::string::npos;
    }
    return count;
}

class LeakCheckTest : public ::testing::Test {
  protected:
    // A process that has made no GDI object counts 0, which the check takes for a count it
    // cannot make: one brush lives as long as the tests do.
    static void SetUpTestSuite() { brush_ = CreateSolidBrush(RGB(1, 2, 3)); }
    static void TearDownTestSuite() { DeleteObject(brush_); }
    void TearDown() override { ReleaseWhatWasKept(); }

    static inline HBRUSH brush_ = nullptr;
};

TEST_F(LeakCheckTest, AStepThatKeepsNothingPasses) {
    ExpectFlat({.what = "pen made and deleted", .warmUps = 2, .steps = 40, .sampleEvery = 7},
               MakeAndDeleteAPen);
}

TEST_F(LeakCheckTest, WhatTheWarmUpMakesForGoodIsNotCounted) {
    ExpectFlat({.what = "pen kept once", .warmUps = 1, .steps = 20}, KeepAPenTheFirstTime);
    EXPECT_EQ(keptPens.size(), 1u);
}

TEST_F(LeakCheckTest, AnObjectKeptPerStepFails) {
    const std::vector<std::string> failures =
        FailuresOf({.what = "pen kept", .steps = 20}, KeepAPen);
    EXPECT_EQ(Saying(failures, "pen kept: in the middle"), 1);
    EXPECT_EQ(Saying(failures, "pen kept: at the end"), 1);
}

// One pen kept at step 5 and deleted at step 8: none left in the middle or at the end, but
// the sample after step 6 sees it.
void KeepAPenAWhile(int i) {
    if (i == 5) {
        KeepAPen(i);
    } else if (i == 8) {
        ReleaseWhatWasKept();
    }
}

TEST_F(LeakCheckTest, AnObjectKeptOnlyBetweenSamplesIsCaught) {
    const std::vector<std::string> failures =
        FailuresOf({.what = "pen kept a while", .steps = 20, .sampleEvery = 3}, KeepAPenAWhile);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(Saying(failures, "pen kept a while: between"), 1);
}

TEST_F(LeakCheckTest, MemoryKeptPerStepFails) {
    // 20 blocks of 256 KiB: 5 MiB against a limit of 1 MiB, and 2.5 MiB against 1 MiB in
    // the second half.
    const std::vector<std::string> failures =
        FailuresOf({.what = "memory kept", .steps = 20, .maxLateGrowthKiB = 1024}, KeepABlock);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(Saying(failures, "memory kept: committed memory"), 2);
    EXPECT_EQ(Saying(failures, "second half"), 1);
}

}  // namespace
