// The slideshow's order over folders that change while it runs: the name order and the
// shuffle (every picture once before any comes again, never one twice in a row), pictures
// added, removed and broken while it runs, and the choice for each monitor by shape.
#include "picture/slide_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// A file's shape as its name tells, for these tests: "tall" portrait, "broken" cannot be
// shown, anything else landscape.
PictureShape ShapeByName(const std::wstring& name) {
    if (name.find(L"broken") != std::wstring::npos) {
        return PictureShape::Unusable;
    }
    return name.find(L"tall") != std::wstring::npos ? PictureShape::Portrait
                                                    : PictureShape::Landscape;
}

SlideOrder::ShapeReader ReaderFor(const SlideOrder& order, uint32_t* reads = nullptr) {
    return [&order, reads](uint32_t index) {
        if (reads) {
            ++*reads;
        }
        return ShapeByName(order.Name(index));
    };
}

uint32_t IndexOf(const SlideOrder& order, const std::wstring& name) {
    for (uint32_t i = 0; i < order.Size(); ++i) {
        if (order.Name(i) == name) {
            return i;
        }
    }
    return SlideOrder::kNoIndex;
}

// What one landscape monitor is shown, step by step: "+name" the listing finds a file,
// "$" the listing is finished, "-name" the file is removed or found broken when read,
// "=name" Next shows it, "=" Next has nothing yet, "=none" the folder has no picture.
struct OrderCase {
    const char* name;
    std::vector<std::wstring> steps;
};

void Play(SlideOrder& order, const OrderCase& c) {
    const SlideOrder::ShapeReader reader = ReaderFor(order);
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const std::wstring& step = c.steps[s];
        const std::wstring name = step.substr(1);
        if (step[0] == L'+') {
            order.Add(name);
        } else if (step[0] == L'$') {
            order.FinishListing();
        } else if (step[0] == L'-') {
            order.SetShape(IndexOf(order, name), PictureShape::Unusable);
        } else {
            const SlideChoice choice = order.Next(0, PictureShape::Landscape, reader);
            std::wstring shown = L"none";
            if (choice.kind == SlideChoice::Kind::NotYet) {
                shown = L"";
            } else if (choice.kind == SlideChoice::Kind::Picture) {
                shown = order.Name(choice.index);
            }
            const std::wstring expected = name;
            EXPECT_EQ(shown, expected) << c.name << ", step " << s;
        }
    }
}

TEST(SlideOrder, NameOrderShowsTheFolderAsItSortsAndFollowsItsChanges) {
    const OrderCase cases[] = {
        {"empty folder", {L"=", L"$", L"=none", L"=none"}},
        {"one picture stays", {L"+a.jpg", L"=a.jpg", L"$", L"=a.jpg", L"=a.jpg"}},
        {"two pictures take turns", {L"+b.jpg", L"+a.jpg", L"$", L"=a.jpg", L"=b.jpg", L"=a.jpg"}},
        {"many: digits by value, case ignored, a folder's own first",
         {L"+img10.jpg", L"+sub\\a.jpg", L"+IMG2.jpg", L"+b.jpg", L"+img1.jpg", L"+a\\z.jpg", L"$",
          L"=b.jpg", L"=img1.jpg", L"=IMG2.jpg", L"=img10.jpg", L"=a\\z.jpg", L"=sub\\a.jpg",
          L"=b.jpg"}},
        {"found while listing, still ahead: this round",
         {L"+a.jpg", L"+c.jpg", L"=a.jpg", L"+b.jpg", L"$", L"=b.jpg", L"=c.jpg", L"=a.jpg"}},
        {"found while listing, already passed: the next round",
         {L"+b.jpg", L"+c.jpg", L"=b.jpg", L"+a.jpg", L"$", L"=c.jpg", L"=a.jpg", L"=b.jpg"}},
        {"added while running: from the next round on",
         {L"+a.jpg", L"+c.jpg", L"$", L"=a.jpg", L"+b.jpg", L"=c.jpg", L"=a.jpg", L"=b.jpg",
          L"=c.jpg"}},
        {"removed while running: skipped",
         {L"+a.jpg", L"+b.jpg", L"+c.jpg", L"$", L"=a.jpg", L"-b.jpg", L"=c.jpg", L"=a.jpg",
          L"=c.jpg"}},
        {"broken when read: skipped, never shown in its place",
         {L"+a.jpg", L"+b-broken.jpg", L"+c.jpg", L"$", L"=a.jpg", L"=c.jpg", L"=a.jpg"}},
        {"the shown one removed: the next",
         {L"+a.jpg", L"+b.jpg", L"$", L"=a.jpg", L"-a.jpg", L"=b.jpg", L"=b.jpg"}},
        {"only broken files", {L"+x-broken.txt", L"+y-broken.jpg", L"=", L"$", L"=none"}},
        {"every picture removed",
         {L"+a.jpg", L"+b.jpg", L"$", L"=a.jpg", L"-a.jpg", L"-b.jpg", L"=none"}},
        {"listed again: no picture twice",
         {L"+a.jpg", L"+b.jpg", L"$", L"+a.jpg", L"+b.jpg", L"=a.jpg", L"=b.jpg", L"=a.jpg"}},
    };
    for (const OrderCase& c : cases) {
        SlideOrder order(false, 1);
        Play(order, c);
    }
}

TEST(SlideOrder, ComparesNamesAsAPersonReadsThem) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        {L"img2.jpg", L"img10.jpg", -1},
        {L"IMG1.jpg", L"img1.jpg", -1},
        {L"a.jpg", L"B.jpg", -1},
        {L"x007", L"x7", -1},
        {L"x7", L"x7", 0},
        {L"ab", L"abc", -1},
        {L"2019", L"201", 1},
        {L"写真2", L"写真10", -1},
        {L"café", L"cafe", 1},
    };
    for (const auto& c : cases) {
        const int got = PlainNameCompare(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << static_cast<int>(c.a[0]);
        const int back = PlainNameCompare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

// A comparison that orders by length only, to show the one given is the one used.
int ByLength(const wchar_t* a, const wchar_t* b) {
    const size_t x = std::wstring(a).size();
    const size_t y = std::wstring(b).size();
    return x < y ? -1 : x > y ? 1 : 0;
}

TEST(SlideOrder, NameOrderUsesTheComparisonItIsGiven) {
    SlideOrder order(false, 1, ByLength);
    for (const wchar_t* name : {L"ccc.jpg", L"a.jpg", L"bb.jpg"}) {
        order.Add(name);
    }
    order.FinishListing();
    std::vector<std::wstring> shown;
    for (int i = 0; i < 3; ++i) {
        shown.push_back(order.Name(order.Next(0, PictureShape::Landscape, ReaderFor(order)).index));
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"a.jpg", L"bb.jpg", L"ccc.jpg"}));
}

std::vector<uint32_t> Shown(SlideOrder& order, size_t count, size_t monitor = 0,
                            PictureShape shape = PictureShape::Landscape) {
    std::vector<uint32_t> shown;
    for (size_t i = 0; i < count; ++i) {
        const SlideChoice choice = order.Next(monitor, shape, ReaderFor(order));
        EXPECT_EQ(choice.kind, SlideChoice::Kind::Picture);
        shown.push_back(choice.index);
    }
    return shown;
}

SlideOrder Listed(bool shuffle, uint64_t seed, size_t pictures) {
    SlideOrder order(shuffle, seed);
    for (size_t i = 0; i < pictures; ++i) {
        order.Add(L"p" + std::to_wstring(i) + L".jpg");
    }
    order.FinishListing();
    return order;
}

TEST(SlideOrder, ShuffleShowsEveryPictureOnceARoundInANewOrderNeverTwiceInARow) {
    for (const size_t pictures : {2u, 3u, 7u, 100u}) {
        for (const uint64_t seed : {0u, 1u, 0xDEADBEEFu}) {
            SlideOrder order = Listed(true, seed, pictures);
            const std::vector<uint32_t> shown = Shown(order, pictures * 6);
            EXPECT_EQ(order.RoundsBegun(), 6u) << pictures << " pictures, seed " << seed;
            std::set<std::vector<uint32_t>> orders;
            for (size_t round = 0; round < 6; ++round) {
                std::vector<uint32_t> one(shown.begin() + round * pictures,
                                          shown.begin() + (round + 1) * pictures);
                orders.insert(one);
                std::sort(one.begin(), one.end());
                EXPECT_TRUE(std::adjacent_find(one.begin(), one.end()) == one.end())
                    << pictures << " pictures, seed " << seed << ": a picture twice in round "
                    << round;
            }
            EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end()) == shown.end())
                << pictures << " pictures, seed " << seed << ": twice in a row";
            if (pictures >= 7) {
                EXPECT_GT(orders.size(), 1u) << "the rounds are not reshuffled";
            }
        }
    }
    // The same seed gives the same order; another seed another.
    SlideOrder a = Listed(true, 5, 50), b = Listed(true, 5, 50), c = Listed(true, 6, 50);
    const std::vector<uint32_t> first = Shown(a, 120);
    EXPECT_EQ(first, Shown(b, 120));
    EXPECT_NE(first, Shown(c, 120));
}

TEST(SlideOrder, ShuffleTakesPicturesAddedInALaterRoundAndSkipsRemovedOrBrokenOnes) {
    for (const uint64_t seed : {3u, 4u, 5u, 6u}) {
        SlideOrder order = Listed(true, seed, 10);
        const uint32_t broken = order.Add(L"q-broken.jpg");
        std::vector<uint32_t> shown = Shown(order, 4);
        const uint32_t added = order.Add(L"new.jpg");
        // One not yet shown is removed; one already shown is removed too.
        uint32_t gone = 0;
        while (std::count(shown.begin(), shown.end(), gone)) {
            ++gone;
        }
        order.SetShape(gone, PictureShape::Unusable);
        order.SetShape(shown[0], PictureShape::Unusable);
        const std::vector<uint32_t> rest = Shown(order, 5);  // the rest of the first round
        shown.insert(shown.end(), rest.begin(), rest.end());
        EXPECT_EQ(std::set<uint32_t>(shown.begin(), shown.end()).size(), 9u) << seed;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), added), 0) << seed;
        const std::vector<uint32_t> second = Shown(order, 9);
        EXPECT_EQ(std::count(second.begin(), second.end(), added), 1) << seed;
        for (const uint32_t never : {broken, gone, shown[0]}) {
            EXPECT_EQ(std::count(rest.begin(), rest.end(), never), 0) << seed;
            EXPECT_EQ(std::count(second.begin(), second.end(), never), 0) << seed;
        }
        EXPECT_EQ(std::set<uint32_t>(second.begin(), second.end()).size(), 9u) << seed;
    }
}

TEST(SlideOrder, AFileThatCouldNotBeShownIsLookedAtAgainWhenListedAgain) {
    // A photo still being copied when first read is broken; once whole, and the folder
    // listed again, it is shown. Without a new listing it stays skipped.
    for (const bool shuffle : {true, false}) {
        SlideOrder order(shuffle, 2);
        std::vector<PictureShape> truth{PictureShape::Landscape, PictureShape::Unusable,
                                        PictureShape::Landscape};
        for (const wchar_t* name : {L"a.jpg", L"b.jpg", L"c.jpg"}) {
            order.Add(name);
        }
        order.FinishListing();
        uint32_t reads = 0;
        const SlideOrder::ShapeReader reader = [&](uint32_t i) {
            ++reads;
            return truth[i];
        };
        std::vector<uint32_t> shown;
        for (int i = 0; i < 4; ++i) {
            shown.push_back(order.Next(0, PictureShape::Landscape, reader).index);
        }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 1u), 0);
        EXPECT_EQ(reads, 3u) << "a file is read once, not at every choice";
        truth[1] = PictureShape::Landscape;
        for (const wchar_t* name : {L"a.jpg", L"b.jpg", L"c.jpg"}) {
            order.Add(name);
        }
        shown.clear();
        for (int i = 0; i < 4; ++i) {
            shown.push_back(order.Next(0, PictureShape::Landscape, reader).index);
        }
        EXPECT_GE(std::count(shown.begin(), shown.end(), 1u), 1) << shuffle;
    }
}

TEST(SlideOrder, PicturesFoundWhileTheFirstListingGoesOnJoinTheFirstRound) {
    // A big folder shows its first picture before it is listed whole; the rest of the
    // listing still comes in the first round.
    SlideOrder order(true, 9);
    order.Add(L"first.jpg");
    std::vector<uint32_t> shown = Shown(order, 1);
    for (int i = 0; i < 20; ++i) {
        order.Add(L"later" + std::to_wstring(i) + L".jpg");
    }
    order.FinishListing();
    const std::vector<uint32_t> rest = Shown(order, 20);
    shown.insert(shown.end(), rest.begin(), rest.end());
    EXPECT_EQ(std::set<uint32_t>(shown.begin(), shown.end()).size(), 21u);
}

// Monitors of given shapes over a folder of given pictures: each change asks for every
// monitor in turn, as the saver does when the interval has passed.
struct MonitorCase {
    const char* name;
    size_t landscape, portrait;          // pictures of each shape in the folder
    std::vector<PictureShape> monitors;  // each monitor's shape
    bool shapesHonoured;                 // every monitor shows its own shape
    bool allDifferent;                   // no two monitors show the same picture
};

TEST(SlideOrder, EachMonitorItsOwnPictureOfItsShape) {
    const PictureShape L = PictureShape::Landscape;
    const PictureShape P = PictureShape::Portrait;
    const MonitorCase cases[] = {
        {"landscape beside portrait, both shapes", 5, 3, {L, P}, true, true},
        {"landscape beside portrait, one portrait", 5, 1, {L, P}, true, true},
        {"two landscape monitors, two pictures", 2, 0, {L, L}, true, true},
        {"three monitors, many pictures", 10, 10, {L, P, L}, true, true},
        {"portrait monitor, landscape folder", 4, 0, {L, P}, false, true},
        {"two monitors, one picture", 1, 0, {L, L}, true, false},
    };
    for (const bool shuffle : {true, false}) {
        for (const MonitorCase& c : cases) {
            SlideOrder order(shuffle, 11);
            for (size_t i = 0; i < c.landscape; ++i) {
                order.Add(L"wide" + std::to_wstring(i) + L".jpg");
            }
            for (size_t i = 0; i < c.portrait; ++i) {
                order.Add(L"tall" + std::to_wstring(i) + L".jpg");
            }
            order.FinishListing();
            std::vector<std::vector<uint32_t>> byMonitor(c.monitors.size());
            for (int change = 0; change < 12; ++change) {
                std::set<uint32_t> onScreen;
                for (size_t m = 0; m < c.monitors.size(); ++m) {
                    const SlideChoice choice = order.Next(m, c.monitors[m], ReaderFor(order));
                    ASSERT_EQ(choice.kind, SlideChoice::Kind::Picture) << c.name;
                    byMonitor[m].push_back(choice.index);
                    if (c.shapesHonoured) {
                        EXPECT_EQ(order.Shape(choice.index), c.monitors[m])
                            << c.name << ", monitor " << m << ", change " << change;
                    }
                }
                for (size_t m = 0; m < c.monitors.size(); ++m) {
                    onScreen.insert(order.Current(m));
                }
                if (c.allDifferent) {
                    EXPECT_EQ(onScreen.size(), c.monitors.size()) << c.name << ", " << change;
                }
            }
            // A monitor cycling through the few pictures of its shape shows each before any
            // comes again, and never one twice in a row while it has another.
            for (size_t m = 0; m < c.monitors.size(); ++m) {
                const std::vector<uint32_t>& seen = byMonitor[m];
                std::set<uint32_t> kinds(seen.begin(), seen.end());
                if (kinds.size() > 1) {
                    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end())
                        << c.name << ", monitor " << m;
                }
                const size_t ofShape = c.monitors[m] == L ? c.landscape : c.portrait;
                if (!c.shapesHonoured || ofShape == 0 ||
                    std::count(c.monitors.begin(), c.monitors.end(), c.monitors[m]) != 1) {
                    continue;  // rounds shared between monitors, or of the other shape
                }
                for (size_t at = 0; at + ofShape <= seen.size(); at += ofShape) {
                    const std::set<uint32_t> round(seen.begin() + at, seen.begin() + at + ofShape);
                    EXPECT_EQ(round.size(), ofShape) << c.name << ", monitor " << m << ", " << at;
                }
            }
        }
    }
}

// Random folders, monitors and changes: whatever happens, every choice keeps the rules. A
// monitor is given a picture that can be shown; the same one again only when no other of its
// shape is free; another monitor's only when every other picture is on one; the other shape
// only when none of its own is free and it does not show one of its own already.
TEST(SlideOrder, EveryChoiceKeepsTheRulesWhileTheFolderChanges) {
    uint64_t state = 77;
    const auto roll = [&state](uint32_t bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>((state >> 33) % bound);
    };
    const PictureShape kShapes[] = {PictureShape::Landscape, PictureShape::Portrait,
                                    PictureShape::Unusable};
    for (int folder = 0; folder < 300; ++folder) {
        SlideOrder order(roll(2) == 0, folder);
        std::vector<PictureShape> truth;  // what each file is, read when Next asks
        const auto add = [&] {
            order.Add(L"f" + std::to_wstring(truth.size()));
            truth.push_back(kShapes[roll(3)]);
        };
        for (uint32_t n = roll(12); n > 0; --n) {
            add();
        }
        order.FinishListing();
        std::vector<PictureShape> monitors(1 + roll(3));
        for (PictureShape& m : monitors) {
            m = kShapes[roll(2)];
        }
        const SlideOrder::ShapeReader reader = [&truth](uint32_t i) { return truth[i]; };
        for (int change = 0; change < 40; ++change) {
            if (roll(8) == 0) {
                add();
            }
            if (roll(8) == 0 && !truth.empty()) {
                const uint32_t gone = roll(static_cast<uint32_t>(truth.size()));
                truth[gone] = PictureShape::Unusable;
                order.SetShape(gone, PictureShape::Unusable);
            }
            const size_t m = roll(static_cast<uint32_t>(monitors.size()));
            const uint32_t before = order.Current(m);
            const SlideChoice choice = order.Next(m, monitors[m], reader);
            std::set<uint32_t> others;
            for (size_t o = 0; o < monitors.size(); ++o) {
                if (o != m && order.Current(o) != SlideOrder::kNoIndex) {
                    others.insert(order.Current(o));
                }
            }
            // The pictures that could be shown, free of the other monitors and of this one's.
            std::vector<uint32_t> free, freeOfShape;
            bool anyUsable = false;
            for (uint32_t i = 0; i < truth.size(); ++i) {
                anyUsable = anyUsable || truth[i] != PictureShape::Unusable;
                if (truth[i] != PictureShape::Unusable && i != before && !others.count(i)) {
                    free.push_back(i);
                    if (truth[i] == monitors[m]) {
                        freeOfShape.push_back(i);
                    }
                }
            }
            const std::string where =
                "folder " + std::to_string(folder) + ", change " + std::to_string(change);
            if (choice.kind != SlideChoice::Kind::Picture) {
                EXPECT_FALSE(anyUsable) << where;
                continue;
            }
            const uint32_t got = choice.index;
            ASSERT_LT(got, truth.size()) << where;
            ASSERT_NE(truth[got], PictureShape::Unusable) << where;
            if (got == before) {
                EXPECT_TRUE(freeOfShape.empty()) << where;
                EXPECT_TRUE(truth[got] == monitors[m] || free.empty()) << where;
            }
            if (others.count(got)) {
                EXPECT_TRUE(free.empty()) << where;
            }
            if (truth[got] != monitors[m]) {
                EXPECT_TRUE(freeOfShape.empty()) << where;
                // Nor while it shows one of its own shape that it may keep.
                EXPECT_TRUE(before == SlideOrder::kNoIndex || truth[before] != monitors[m] ||
                            others.count(before))
                    << where;
            }
        }
    }
}

TEST(SlideOrder, ReadsFewHeadersForAPictureOfAShapeTheFolderMayNotHold) {
    // A thousand landscape photos never read and one portrait among them, on a portrait
    // monitor: each Next reads a bounded number of headers, shows what it has meanwhile, and
    // the portrait is found.
    SlideOrder order(true, 13);
    for (int i = 0; i < 1000; ++i) {
        order.Add(L"wide" + std::to_wstring(i) + L".jpg");
    }
    const uint32_t tall = order.Add(L"tall.jpg");
    order.FinishListing();
    bool found = false;
    for (int change = 0; change < 60 && !found; ++change) {
        uint32_t reads = 0;
        const SlideChoice choice = order.Next(0, PictureShape::Portrait, ReaderFor(order, &reads));
        ASSERT_EQ(choice.kind, SlideChoice::Kind::Picture);
        EXPECT_LE(reads, SlideOrder::kReadsPerNext);
        found = choice.index == tall;
    }
    EXPECT_TRUE(found);
    // Once known, the portrait is the portrait monitor's picture: the only one of its shape.
    for (int change = 0; change < 5; ++change) {
        EXPECT_EQ(order.Next(0, PictureShape::Portrait, ReaderFor(order)).index, tall);
    }
}

TEST(SlideOrder, ShapeAfterTheOrientation) {
    EXPECT_EQ(ShapeOfStoredPicture(4000, 3000, 1), PictureShape::Landscape);
    EXPECT_EQ(ShapeOfStoredPicture(4000, 3000, 6), PictureShape::Portrait);
    EXPECT_EQ(ShapeOfStoredPicture(3000, 4000, 8), PictureShape::Landscape);
    EXPECT_EQ(ShapeOfStoredPicture(3000, 4000, 3), PictureShape::Portrait);
    EXPECT_EQ(ShapeOfSize(100, 100), PictureShape::Landscape);
    EXPECT_EQ(ShapeOfSize(0, 100), PictureShape::Unknown);
}

}  // namespace
