// The order in which a folder's pictures are shown, one after another, on each monitor: a list
// of names that grows while the folder is being listed, shown in a shuffled order (every
// picture once before any comes again) or in the folder's name order, each monitor given a
// picture of its own and, once the folder is known to hold both shapes, one of its own shape.
// The order reads no file: whoever calls it tells what a look at a picture found (its shape,
// or that it cannot be shown). It has its own random source, seeded once, so the shapes'
// random sequence is never drawn from. Platform-free.
//
// How to use it (the reading thread of the saver, or a test):
//   SlideOrder order(shuffle, seed, compare);
//   while listing: order.Add(name) for every file found; order.FinishListing() at the end.
//   every interval, for each monitor m in turn:
//       SlideChoice c = order.Next(m, ShapeOfSize(monitorWidth, monitorHeight), readShape);
//   and when a picture it chose turns out not to decode: order.SetShape(index, Unusable) and
//   Next again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture's or a monitor's shape. A picture's is Unknown until its header was read; a
// square one counts as Landscape.
enum class PictureShape : uint8_t {
    Unknown,
    Landscape,  // at least as wide as high
    Portrait,   // higher than wide
    Unusable,   // gone, not a picture, or broken: skipped until told otherwise
};

// The shape of a picture `width` x `height` pixels as shown (after its orientation is
// applied) or of a monitor; Unknown when either side is 0.
PictureShape ShapeOfSize(uint32_t width, uint32_t height);

// The shape of a picture stored `width` x `height` with EXIF orientation `orientation` (1 to
// 8; 5 to 8 turn it a quarter, so its sides swap).
PictureShape ShapeOfStoredPicture(uint32_t width, uint32_t height, uint32_t orientation);

// How two names compare, as strcmp does (< 0, 0, > 0). The saver passes StrCmpLogicalW
// (Explorer's order: digits compared as numbers, case ignored); PlainNameCompare is the
// platform-free one the tests and the native build use.
using NameCompare = int (*)(const wchar_t* a, const wchar_t* b);

// Runs of decimal digits compared by their value ("2" before "10"), everything else by
// character with ASCII letters folded to one case; ties broken by the code units, so two
// different names never compare equal.
int PlainNameCompare(const wchar_t* a, const wchar_t* b);

// What Next chose for a monitor.
struct SlideChoice {
    enum class Kind : uint8_t {
        Picture,    // `index` names the picture to show (it may be the one already shown,
                    // when it is the only one that can be)
        NotYet,     // nothing to show yet: the listing goes on, or the reads allowed for
                    // one call were spent on pictures that cannot be shown; ask again later
        NoPicture,  // the listing is finished and no listed file can be shown
    };
    Kind kind = Kind::NotYet;
    uint32_t index = 0;
};

class SlideOrder {
  public:
    // `shuffle`: a random order each round, or the name order. `seed`: the random source's
    // seed (the saver: the tick count once a run; tests: a fixed one). `compare` orders the
    // names when shuffle is off.
    SlideOrder(bool shuffle, uint64_t seed, NameCompare compare = PlainNameCompare);

    // Adds a file found by the listing: its path relative to the folder, '\' between the
    // parts. Returns its index, which stays its own for the order's life; a name already
    // listed (the folder listed again) keeps its index and its shape, but one that could not
    // be shown is looked at again when it is next chosen. Added before
    // FinishListing, a name joins the round in progress (shuffle on: at a random place among
    // those not yet shown; off: at its place in the name order, or the next round when the
    // order has passed it); added after, it is shown from the next round on.
    uint32_t Add(const std::wstring& name);

    // The first listing is complete: names added from now on wait for the next round, and
    // Next may answer NoPicture.
    void FinishListing();

    size_t Size() const { return names_.size(); }
    const std::wstring& Name(uint32_t index) const { return names_[index]; }
    PictureShape Shape(uint32_t index) const { return shapes_[index]; }

    // What a look at the picture found: its shape; Unusable (removed, broken: it is skipped,
    // never shown in its place); Unknown (it changed: look again before it is chosen).
    void SetShape(uint32_t index, PictureShape shape);

    // Reads a picture's shape when Next needs it (a file whose header was never read).
    // Returns the shape, or Unusable when the file cannot be shown. May be empty: a picture
    // of unknown shape is then taken as it is.
    using ShapeReader = std::function<PictureShape(uint32_t index)>;

    // The next picture for monitor `monitor` (0, 1, ...) of shape `monitorShape`, recorded as
    // that monitor's picture. Never the monitor's current picture while another can be shown;
    // not another monitor's current picture while the folder has enough; a picture of the
    // monitor's shape once the folder is known to hold one (an Unknown monitor shape takes
    // any). Where these meet: a monitor keeps the only picture of its shape rather than take
    // the other shape, and takes the other shape rather than show another monitor's picture.
    // Shuffle on: every picture of a shape once, in a random order, before any of that shape comes
    // again. Reads at most kReadsPerNext shapes through `readShape`.
    SlideChoice Next(size_t monitor, PictureShape monitorShape, const ShapeReader& readShape);

    // How many rounds have begun, of either shape: when it changes, the caller may list the
    // folder again to find what was added.
    uint32_t RoundsBegun() const { return epoch_; }

    // The picture Next last chose for `monitor`, or kNoIndex.
    uint32_t Current(size_t monitor) const;
    // Forgets the pictures of monitors from `count` on (the monitors changed).
    void SetMonitorCount(size_t count);

    static constexpr uint32_t kNoIndex = UINT32_MAX;
    // Shapes read in one call of Next: a portrait monitor in a folder of thousands of
    // landscape photos whose headers were never read must not hold the reading thread for
    // long; beyond it, Next takes the best it found (or answers NotYet).
    static constexpr uint32_t kReadsPerNext = 24;

  private:
    struct Picked;
    uint64_t Random();
    uint32_t RandomBelow(uint32_t bound);
    bool Eligible(uint32_t index, size_t monitor, bool avoidOthers) const;
    bool KeptApart(uint32_t index, size_t monitor, bool avoidOthers) const;
    bool ShownThisRound(uint32_t index) const;
    bool InRound(uint32_t index, PictureShape shape) const;
    void BeginRound(PictureShape shape);
    void Reshuffle();
    void Place(uint32_t index);
    Picked Search(size_t monitor, PictureShape monitorShape, bool avoidOthers,
                  const ShapeReader& readShape, uint32_t* reads);
    void Take(size_t monitor, uint32_t index);
    int Compare(uint32_t a, uint32_t b) const;

    bool shuffle_;
    NameCompare compare_;
    uint64_t random_;
    bool listed_ = false;

    std::vector<std::wstring> names_;
    std::vector<PictureShape> shapes_;
    std::vector<uint32_t> shownIn_;   // the round of its shape in which it was last shown; 0: never
    std::vector<uint32_t> joined_;    // the epoch it was added in; 0: the first listing
    std::vector<uint32_t> sequence_;  // the round's order: a shuffle, or the name order
    std::vector<uint32_t> byName_;    // indices sorted by name, to find a name listed again
    std::vector<uint32_t> current_;   // each monitor's picture
    uint32_t lastTaken_ = kNoIndex;   // the picture Next chose last, for any monitor
    uint32_t epoch_ = 1;              // counts the rounds begun, of either shape
    uint32_t roundOf_[2] = {1, 1};    // the epoch each shape's round began in
    size_t known_[2] = {0, 0};        // usable pictures known to be of each shape
    size_t unusable_ = 0;             // pictures known not to be shown
};
