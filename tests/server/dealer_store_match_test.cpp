// The store's tables declared once against the hand-written statements they
// replaced: the same change sets leave the same rows on disk, and a database
// either wrote reads back the same through both.
#include "tests/server/dealer_store_before.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace dealer;

namespace {

// Every row of every table with each value's type: what a writer left.
std::string Dump(const QString& path)
{
    // The dump uses a connection of its own, so it shows what a writer has committed and not what
    // is still pending.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    // A table missing from this list is not compared, so a new one has to be added here.
    for (const char* table : {"accounts", "orders", "positions", "deals", "price_paths", "counters", "web_tokens"}) {
        out += std::string("[") + table + "]\n";
        sqlite3_stmt* s = nullptr;
        // The rowid gives a fixed order. Where it is not itself a column it follows the order of
        // insertion, so both writers must insert in the same order too.
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table + " ORDER BY rowid").c_str(), -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // The type is read before the value because sqlite3_column_blob() may convert the
                // column, after which its type is no longer defined.
                const int type = sqlite3_column_type(s, c);
                out += std::to_string(type) + ":";
                if (type == SQLITE_FLOAT) {
                    char text[40];
                    // Seventeen significant digits tell different finite doubles apart, so even a
                    // change in the last bit shows.
                    std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(s, c));
                    out += text;
                } else if (type != SQLITE_NULL) {
                    // An integer arrives as its decimal text, so 8 prints as 1:38. Hex keeps zero
                    // bytes, spaces and line ends from breaking the layout: an a, a zero byte and
                    // a b print as 3:610062.
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, c));
                    out += QByteArray(p, sqlite3_column_bytes(s, c)).toHex().toStdString();
                }
                out += " ";
            }
            out += "\n";
        }
        // sqlite3_close() refuses a connection that still has statements, so each one is finalized
        // first.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

// A database with the store's tables and nothing in them.
QString EmptyStore(const QTemporaryDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    DealerStore store;
    DealerSnapshot none;
    QString error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(store.Open(path, &none, &error)) << error.toStdString();
    return path;
}

// A snapshot compared as the rows the old writer leaves for it.
std::string DumpOf(const QTemporaryDir& dir, const char* name, const DealerSnapshot& snap)
{
    // The name must be new in dir, or these rows would land among those of an earlier snapshot.
    const QString path = EmptyStore(dir, name);
    DealerChangeSet set;
    set.accounts = snap.accounts;
    set.orders = snap.orders;
    set.positions = snap.positions;
    set.deals = snap.deals;
    set.pricePaths = snap.pricePaths;
    set.counters = snap.counters;
    set.webTokens = snap.webTokens;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The same writer serves both sides of a comparison, so a difference between two dumps comes
    // from the readers that filled the snapshots.
    EXPECT_TRUE(dealer_store_before::WriteChangesBefore(db, set));
    sqlite3_close(db);
    return Dump(path);
}

// Too large for a signed 32-bit integer, so an id narrowed on its way to or from the 64-bit column
// would show.
constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();
constexpr int64_t kFar = std::numeric_limits<int64_t>::max();

// Rows at the edges of each column's type, then changes over them.
std::vector<DealerChangeSet> Changes()
{
    DealerChangeSet first;
    // Quotes, non-ASCII letters and a zero byte inside the hash, beside an account whose fields
    // are empty or zero.
    first.accounts = {{kMaxId, 7, 2, "8613800000000", QByteArray("h\0sh", 4), "\xe5\xbc\xa0 \"O'Neil\"", false, true,
                       -1.5, 1e308, 5e-324, -0.0, kMaxId, -kFar},
                      {1, 0, 0, "", QByteArray(), "", true, false, 0, 0, 0, 0, 0, 0}};
    first.orders = {{kMaxId, 1, kMaxId, kSell, kOrderStop, kOrderWorking, "XAUUSD", 0.01, 1999.99, 1, 2, kFar, -1, 65535,
                     kMaxId, std::string("a\0b", 3)},
                    {2, 1, 0, kBuy, kOrderLimit, kOrderModified, "", 1e-9, 0, 0, 0, 0, 0, 0, 0, ""},
                    {3, 1, 0, kBuy, kOrderMarket, kOrderFilled, "EURUSD", 1, 1.1, 0, 0, 5, 6, 7, 8, "done"}};
    // Positions 6 and 7 close at 200 and 300, one inside and one just outside the span of 0 to 300
    // that the test asks for.
    first.positions = {{5, 1, 3, kBuy, kPositionOpen, "EURUSD", 1, 1.1, 0, 1.0, 1.2, -3.25, 0.5, 110, 12.5, 5, 0, 9, "open"},
                       {6, 1, 4, kSell, kPositionClosed, "XAUUSD", 2, 2000, 1990, 0, 0, 0, 0, 0, 20, 100, 200, 0, ""},
                       {7, 1, 5, kSell, kPositionClosed, "XAUUSD", 2, 2000, 2010, 0, 0, 0, 0, 0, -20, 100, 300, 0, "x"}};
    first.deals = {{1, 1, 5, 3, kBuy, 1, kReasonMarketOpen, "EURUSD", 1, 1.1, 0, 0, -0.5, 1000, 999.5, 5, "in"},
                   {kMaxId, kMaxId, kMaxId, kMaxId, 255, 255, kReasonPartialClose, "", 0, 0, -1e300, 0, 0, 0, 0, -kFar, ""}};
    first.pricePaths = {{"XAUUSD", {{100, 1999.5}, {160, 2000.25}}}, {"EURUSD", {{100, 1.1}}}};
    first.counters = {{"next_order", 8}, {"next_deal", -1}};
    first.webTokens = {{QByteArray(32, '\x01'), 1, 500}, {QByteArray(32, '\0'), kMaxId, kFar}};

    // Account 1, order 2 and position 5 are written over under their old ids, while deal 2 is a
    // new row.
    DealerChangeSet second;
    second.accounts = {{1, 0, 0, "8613900000000", QByteArray("x"), "again", true, true, 5, 0, 5, 0, 2, 1}};
    second.orders = {{2, 1, 0, kBuy, kOrderLimit, kOrderCancelled, "", 1e-9, 0, 0, 0, 0, 9, 0, 0, ""}};
    second.positions = {{5, 1, 3, kBuy, kPositionClosed, "EURUSD", 1, 1.1, 1.2, 1.0, 1.2, -3.25, 0.5, 110, 100, 5, 250, 9, "shut"}};
    second.deals = {{2, 1, 5, 3, kSell, 1, kReasonTakeProfit, "EURUSD", 1, 1.2, 100, 0, 0, 999.5, 1099.5, 250, "out"}};
    // The empty list removes EURUSD's path, and XAUUSD's two old points give way to a single one.
    second.pricePaths = {{"EURUSD", {}}, {"XAUUSD", {{220, 2001}}}};
    second.counters = {{"next_order", 9}};
    // Removes the token of the first set that expires at 500; the one that expires at kFar stays.
    second.webTokensExpiredAt = 501;
    second.webTokens = {{QByteArray(32, '\x02'), 1, 900}};

    DealerChangeSet third;
    // Takes away the token the second set gave account 1 and leaves the one of kMaxId.
    third.webTokensRevokedOf = 1;
    return {first, second, third};
}

}  // namespace

// Applies each change set to two databases, one through DealerStore and one through the old
// statements, and compares the files. Then both readers load both databases, and what they return
// is compared as dumps.
TEST(DealerStoreMatch, SameRowsWrittenAndReadAsBefore)
{
    QTemporaryDir dir;
    const QString now = EmptyStore(dir, "now.db");
    const QString before = EmptyStore(dir, "before.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(before.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < Changes().size(); ++i) {
        {
            // Opened anew for each change set, so every commit starts from what was read back from
            // disk.
            DealerStore store;
            DealerSnapshot loaded;
            QString error;
            ASSERT_TRUE(store.Open(now, &loaded, &error));
            ASSERT_TRUE(store.Commit(Changes()[i]));
        }
        ASSERT_TRUE(dealer_store_before::WriteChangesBefore(db, Changes()[i]));
        // Fatal, since the later change sets build on these rows.
        ASSERT_EQ(Dump(now), Dump(before)) << "after change set " << i;

        // Each reader over the other's database.
        for (const QString& path : {now, before}) {
            DealerStore store;
            DealerSnapshot loaded;
            QString error;
            ASSERT_TRUE(store.Open(path, &loaded, &error));
            // New for each path, so that a.db to d.db start empty both times.
            QTemporaryDir scratch;
            sqlite3* raw = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
            EXPECT_EQ(DumpOf(scratch, "a.db", loaded), DumpOf(scratch, "b.db", dealer_store_before::ReadSnapshotBefore(raw)));
            DealerSnapshot closedNow, closedBefore;
            closedNow.positions = store.ClosedPositions(1, 0, 300);
            closedBefore.positions = dealer_store_before::ClosedPositionsBefore(raw, 1, 0, 300);
            // Two empty lists would compare equal and prove nothing. Position 6, closed at 200 by
            // the first set, lies in the span after each set.
            EXPECT_FALSE(closedNow.positions.empty());
            EXPECT_EQ(DumpOf(scratch, "c.db", closedNow), DumpOf(scratch, "d.db", closedBefore));
            sqlite3_close(raw);
        }
    }
    sqlite3_close(db);
}
