// Whom a full listener closes for a newcomer: a flood of one network or one
// address replaces only its own connections, and a newcomer of a network
// holding less always gets in.
#include <gtest/gtest.h>

#include <vector>

#include "server/network_share_eviction.h"

namespace dealer {
namespace {

using P = ConnectionProgress;

// One connection already held by the full listener, written so that a whole case fits on a line or
// two. The loop below turns each row into a PeerConnectionMark in the same order, so a row's place
// in `open` is the index the chooser must answer with.
struct Open {
    const char* address;  // "n.k": address k of network n
    P progress;
    qint64 ageMs;  // since it reached this stage, or since its last request
    // Work in hand protects a connection more than its age harms it: the idle row of 9000 ms with
    // this set stays while a kNoRequest row of only 100 ms goes.
    bool working = false;
};

TEST(NetworkShareVictim, TakesFromTheNetworkAndAddressHoldingMostAndNeverFromASmallerOne)
{
    // The clock is a plain number handed in, so no case has to wait. The bound of 2000 ms parts
    // the rows: of two kNoRequest ones aged 100 and 2500 the second goes first, and idle ones of
    // 1000 and 1500 at the newcomer's own address are both kept.
    constexpr qint64 kNow = 100'000, kQuiet = 2'000;
    const struct {
        const char* what;
        std::vector<Open> open;
        const char* newcomer;
        int closed;  // index in `open`, -1: refused
        // By how many the holder must exceed the newcomer's side before it gives up a place. With
        // a lead of 2, f holding 2 against g holding 1 keeps both, and f holding 3 loses one; a
        // side holding none needs only a holder of one.
        std::size_t lead = 1;
    } cases[] = {
        {"a new network pushes out the quietest of a fuller network's recent logins rather than be refused",
         {{"f.1", P::kIdle, 10}, {"f.1", P::kIdle, 5}, {"f.1", P::kIdle, 20}}, "g.1", 2},
        {"the flood's newcomer never takes the good client's place, even before its login",
         {{"f.1", P::kIdle, 10}, {"f.1", P::kIdle, 10}, {"g.1", P::kNoRequest, 5000}}, "f.1", -1},
        {"the flood's newcomer replaces its own connection without a login",
         {{"g.1", P::kNoRequest, 5000}, {"f.1", P::kIdle, 10}, {"f.1", P::kNoRequest, 1}}, "f.1", 2},
        {"inside one network the address holding most gives up its own",
         {{"g.2", P::kIdle, 10}, {"g.1", P::kNoRequest, 1}, {"g.2", P::kIdle, 30}}, "g.1", 2},
        {"the flooding address of the good client's network keeps to its own",
         {{"g.2", P::kIdle, 10}, {"g.1", P::kNoRequest, 3000}, {"g.2", P::kIdle, 30}}, "g.2", -1},
        {"least useful first: a login never made, then the quietest, then a young one, then one at work",
         {{"f.1", P::kIdle, 9000, true}, {"f.1", P::kNoRequest, 100}, {"f.1", P::kIdle, 50}, {"f.1", P::kNoRequest, 2500}},
         "g.1", 3},
        {"... the quietest before a young one without a login",
         {{"f.1", P::kIdle, 9000, true}, {"f.1", P::kNoRequest, 100}, {"f.1", P::kIdle, 50}}, "g.1", 2},
        {"... a young one before one at work",
         {{"f.1", P::kIdle, 9000, true}, {"f.1", P::kNoRequest, 100}}, "g.1", 1},
        {"a login being checked never goes",
         {{"f.1", P::kBusy, 9000}, {"f.1", P::kBusy, 9000}}, "g.1", -1},
        {"networks of one each: a logged-in connection goes before the good client still logging in",
         {{"a.1", P::kNoRequest, 300}, {"z.1", P::kIdle, 200}, {"b.1", P::kIdle, 400}}, "c.1", 2},
        {"the newcomer's own address: only one quiet past the bound goes",
         {{"f.1", P::kIdle, 1000}, {"f.1", P::kIdle, 1500}}, "f.1", -1},
        {"... or one without a login, however young",
         {{"f.1", P::kIdle, 3000}, {"f.1", P::kNoRequest, 1}}, "f.1", 1},
        // A lead of 2: holders one apart that come back when closed do not
        // take each other's places for ever.
        {"lead 2: a network one above the newcomer's keeps its places",
         {{"f.1", P::kNoRequest, 9000}, {"f.1", P::kNoRequest, 9000}, {"g.1", P::kIdle, 10}}, "g.1", -1, 2},
        {"lead 2: ... one two above gives one up",
         {{"f.1", P::kNoRequest, 9000}, {"f.1", P::kNoRequest, 8000}, {"f.1", P::kNoRequest, 9500}, {"g.1", P::kIdle, 10}},
         "g.1", 2, 2},
        {"lead 2: a network holding none still takes from one holding one",
         {{"a.1", P::kNoRequest, 300}, {"b.1", P::kHandshake, 400}}, "c.1", 1, 2},
        {"lead 2: inside the newcomer's network, an address one above keeps its places",
         {{"g.2", P::kNoRequest, 9000}, {"g.2", P::kNoRequest, 9000}, {"g.1", P::kIdle, 10}}, "g.1", -1, 2},
        {"lead 2: ... an address holding none takes one",
         {{"g.2", P::kNoRequest, 9000}, {"g.2", P::kNoRequest, 8000}}, "g.1", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeerConnectionMark> marks;
        for (const Open& o : c.open) {
            const QString address = QString::fromLatin1(o.address);
            // The marks carry a moment, not an age: 20 ms becomes 99980, so the smallest moment is
            // the quietest connection. The part before the dot is the network, while the whole
            // text stays the address, which keeps f.1 and g.1 apart.
            marks.push_back({{o.progress, kNow - o.ageMs}, o.working, address.section('.', 0, 0), address});
        }
        const QString newcomer = QString::fromLatin1(c.newcomer);
        // The newcomer is not among the marks, so the holdings compared are those before it is let
        // in.
        EXPECT_EQ(NetworkShareVictim(marks, newcomer.section('.', 0, 0), newcomer, kNow, kQuiet, c.lead), c.closed);
    }
}

}  // namespace
}  // namespace dealer
