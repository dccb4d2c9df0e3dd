/*
 * Plain value structs, each pairing its fields with a static Fields() that walks them for a codec
 * visitor. Encoding runs that walk with a RecordWriter, decoding with a RecordReader over a
 * default record, and RecordSizer repeats it to find the fewest bytes a record can take, so an
 * edit to one walk changes all three together. Records refer to one another by id rather than by
 * pointer: a deal holds posid and orderId, a session SymbolID, a margin tier symbolid. Apart from
 * the text and list limits, nothing here checks a value's range or whether fields agree with each
 * other.
 */
#pragma once
// The gateway's trade records: order, position, deal, account, group,
// trading session, holiday, margin tier and symbol. In memory they are plain
// structs with the named fields; on the wire each is written field by field
// in the order listed in its Fields() (see record_codec.h). Fields the
// terminal never reads are kept and carried as they come (carriedN names the
// field's byte offset in the dealer's record layout).
#include "libs/protocol/record_codec.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Twelve bytes after each record's id, copied as a block.
using RecordHead = std::array<uint8_t, 12>;

// Direction bytes of orders, positions and deals.
enum : uint8_t { kDirectionBuy = 1, kDirectionSell = 2 };

// Order types and states the dealer and the terminal act on.
enum : uint8_t {
    // The enums have no name and no scope, so their values are global and convert to integers
    // without a cast; that lets them be stored in and compared with the uint8_t fields directly.
    kOrderTypeMarket = 1,
    kOrderTypeLimit = 2,
    kOrderTypeStop = 4,
    kOrderTypeClose = 8,
};
enum : uint8_t {
    // The reader stores whatever byte arrives, so code that switches on a state must also cope
    // with values that have no name here, such as 5.
    kOrderStatePending = 1,
    kOrderStateFilled = 2,
    kOrderStateModified = 3,
    kOrderStateCancelled = 4,
    kOrderStateRejected = 6,
};
// Position states are numbered apart from order states: 2 is closed here but filled for an order,
// and 5 exists only here. The compiler accepts either set for any byte, so take care to compare a
// position's Status with these.
enum : uint8_t { kPositionStateOpen = 1, kPositionStateClosed = 2, kPositionStateClosedByStops = 5 };
// The order's expiry byte (carried137): the first entry of the expiry list, or another.
enum : uint8_t { kOrderExpiryFirst = 1, kOrderExpiryOther = 2 };

// The initializers matter: DecodeRecord resets the record to T{} before reading and again on
// failure, so a failed decode leaves an order with id 0, empty texts and zero numbers rather than
// half-read data.
struct QMR7_DATA_ORDER {
    uint32_t id = 0;
    RecordHead head{};
    uint32_t carried16 = 0;
    uint8_t carried20 = 0;
    // A text takes four bytes in the dealer's layout, which puts the next field at 25. On the wire
    // it is a two-byte count plus its UTF-8 bytes, so with an empty Comment that field starts at
    // byte 23. The numbers in carriedN names are therefore not wire positions.
    QString Comment;
    uint32_t carried25 = 0;
    uint32_t accountid = 0;
    uint32_t pos = 0;
    uint8_t dir = 0;
    uint8_t type = 0;
    uint8_t status = 0;
    QString symbol;
    double volume = 0;
    double price = 0;
    double carried60 = 0;
    uint8_t usedip = 0;
    double stoploss = 0;
    double takeprofit = 0;
    uint16_t carried85 = 0;
    uint16_t losspoint = 0;
    uint16_t winpoint = 0;
    int64_t orderTime = 0;
    std::array<uint8_t, 8> carried99{};
    std::array<uint8_t, 8> carried107{};
    int64_t cancelTime = 0;
    std::array<uint32_t, 3> carried123{};
    uint16_t range = 0;
    uint8_t carried137 = 0;
    std::array<uint32_t, 2> carried138{};
    QString carried146;
    uint32_t carried150 = 0;
    QString carried154;
    QString carried158;
    // Comes last on the wire, behind texts of varying length, so it has no fixed position and can
    // be reached only by decoding the whole order.
    uint32_t requestId = 0;

    // Compares every member, the carried ones included, so two orders can differ in data the
    // terminal never reads. Doubles are compared exactly, without tolerance.
    bool operator==(const QMR7_DATA_ORDER&) const = default;
    // R is deduced as const for the writer and the sizer and as mutable for the reader, which is
    // how one walk serves both directions. V is whichever visitor is passed in.
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        // The visitor calls return void, so the commas are the built-in operator and run strictly
        // left to right; that order is the wire order. A member left out of this walk is not sent
        // and stays at its default after decoding, while moving one breaks the exchange with a
        // peer that keeps the old order.
        v(r.id), v(r.head), v(r.carried16), v(r.carried20), v.Text(r.Comment, protocol::kTextLimit);
        v(r.carried25), v(r.accountid), v(r.pos), v(r.dir), v(r.type), v(r.status);
        // Codes get the shorter limit of 64, other texts 1024. A text over its limit makes the
        // whole record fail to encode; it is not cut to fit.
        v.Text(r.symbol, protocol::kCodeTextLimit);
        v(r.volume), v(r.price), v(r.carried60), v(r.usedip), v(r.stoploss), v(r.takeprofit);
        v(r.carried85), v(r.losspoint), v(r.winpoint), v(r.orderTime), v(r.carried99), v(r.carried107);
        v(r.cancelTime), v(r.carried123), v(r.range), v(r.carried137), v(r.carried138);
        v.Text(r.carried146, protocol::kTextLimit), v(r.carried150);
        v.Text(r.carried154, protocol::kTextLimit), v.Text(r.carried158, protocol::kTextLimit);
        v(r.requestId);
    }
};

struct _st_Data2_Pos {
    uint32_t posid = 0;
    RecordHead head{};
    uint32_t carried16 = 0;
    // Four bytes wide here but one byte in an order: the same carriedN name in two records says
    // nothing about a shared type or meaning.
    uint32_t carried20 = 0;
    uint8_t dr = 0;
    uint8_t Status = 0;
    double volume = 0;
    double carried34 = 0;
    QString symbol;  // product code
    double price = 0;
    int64_t time = 0;
    QString carried62;
    double carried66 = 0;
    int64_t close_time = 0;
    QString carried82;
    double stoploss = 0;
    double takeprofit = 0;
    uint16_t carried102 = 0;
    // An array of doubles is written element by element with no count, so its length is part of
    // the format: these two always take 16 bytes.
    std::array<double, 2> carried104{};
    double swap = 0;
    double carried128 = 0;
    QString Comment;
    std::array<uint32_t, 2> carried140{};
    int64_t stopsChangeTime = 0;
    std::array<double, 4> carried156{};
    QString carried188;

    bool operator==(const _st_Data2_Pos&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.posid), v(r.head), v(r.carried16), v(r.carried20), v(r.dr), v(r.Status);
        v(r.volume), v(r.carried34), v.Text(r.symbol, protocol::kCodeTextLimit), v(r.price), v(r.time);
        v.Text(r.carried62, protocol::kTextLimit), v(r.carried66), v(r.close_time);
        v.Text(r.carried82, protocol::kTextLimit), v(r.stoploss), v(r.takeprofit), v(r.carried102);
        v(r.carried104), v(r.swap), v(r.carried128), v.Text(r.Comment, protocol::kTextLimit);
        v(r.carried140), v(r.stopsChangeTime), v(r.carried156), v.Text(r.carried188, protocol::kTextLimit);
    }
};

struct QMR7_DATA_DEAL {
    uint32_t id = 0;
    RecordHead head{};
    uint32_t carried16 = 0;
    uint32_t carried20 = 0;
    // Links the deal to its position, as orderId does to its order. Nothing here ensures that
    // either record is present, so a lookup by these ids has to handle a miss.
    uint32_t posid = 0;
    uint32_t orderId = 0;
    uint8_t dr = 0;
    uint8_t Status = 0;
    uint8_t Reason = 0;
    QString Symbol;
    double volume = 0;
    double price = 0;
    int64_t time = 0;
    QString carried63;
    std::array<double, 2> carried67{};
    // Arrays of numbers need the braces: without them a default record would hold indeterminate
    // values, and encoding or comparing it would read those.
    std::array<uint32_t, 2> carried83{};
    QString carried91;
    double carried95 = 0;
    double Profit = 0;
    double Swap = 0;
    double Commission = 0;
    double ASrc = 0;
    double ADst = 0;
    QString carried143;
    uint32_t carried147 = 0;
    QString Comment;
    uint32_t carried155 = 0;
    std::array<double, 4> carried159{};
    QString carried191;

    bool operator==(const QMR7_DATA_DEAL&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.id), v(r.head), v(r.carried16), v(r.carried20), v(r.posid), v(r.orderId);
        v(r.dr), v(r.Status), v(r.Reason), v.Text(r.Symbol, protocol::kCodeTextLimit);
        v(r.volume), v(r.price), v(r.time), v.Text(r.carried63, protocol::kTextLimit);
        v(r.carried67), v(r.carried83), v.Text(r.carried91, protocol::kTextLimit), v(r.carried95);
        v(r.Profit), v(r.Swap), v(r.Commission), v(r.ASrc), v(r.ADst);
        v.Text(r.carried143, protocol::kTextLimit), v(r.carried147), v.Text(r.Comment, protocol::kTextLimit);
        v(r.carried155), v(r.carried159), v.Text(r.carried191, protocol::kTextLimit);
    }
};

struct QMR7_ACCOUNT_INFO {
    uint32_t AccID = 0;
    RecordHead head{};
    uint32_t UserID = 0;
    uint32_t GroupID = 0;
    uint8_t Enable = 0;
    uint8_t closeOnly = 0;
    double Balance = 0;
    double Credit = 0;
    double bonus = 0;
    // Equity, Margin, freeMargin and marginLevel are separate values taken as sent. Nothing here
    // recomputes them, so code that changes one must update the others itself.
    double Equity = 0;
    double Margin = 0;
    // Two adjacent doubles, at bytes 66 and 74 of the dealer's layout, reached through the
    // accessors below. Splitting them into two members keeps the wire bytes the same only if both
    // are visited at this place, in this order.
    std::array<double, 2> carried66{};
    double freeMargin = 0;
    double marginLevel = 0;
    double carried98 = 0;
    uint8_t Status = 0;
    uint32_t lastDealId = 0;
    std::array<uint32_t, 5> carried111{};
    QString carried131;
    QString name;
    std::array<int64_t, 3> carried139{};
    uint16_t carried163 = 0;
    QString carried165;

    // Byte 66: the equity at which the dealer closes positions (0: none).
    double StopOutAmount() const { return carried66[0]; }
    // Changes this copy alone; the amount reaches the other side when the account is next encoded,
    // as the first element of carried66.
    void SetStopOutAmount(double amount) { carried66[0] = amount; }
    // Byte 74: the equity at which the dealer calls for margin (0: none).
    double WarningAmount() const { return carried66[1]; }
    void SetWarningAmount(double amount) { carried66[1] = amount; }

    bool operator==(const QMR7_ACCOUNT_INFO&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.AccID), v(r.head), v(r.UserID), v(r.GroupID), v(r.Enable), v(r.closeOnly);
        v(r.Balance), v(r.Credit), v(r.bonus), v(r.Equity), v(r.Margin), v(r.carried66);
        v(r.freeMargin), v(r.marginLevel), v(r.carried98), v(r.Status), v(r.lastDealId), v(r.carried111);
        v.Text(r.carried131, protocol::kTextLimit), v.Text(r.name, protocol::kTextLimit);
        v(r.carried139), v(r.carried163), v.Text(r.carried165, protocol::kTextLimit);
    }
};

struct QMR7_GROUP_INFO {
    uint32_t id = 0;
    RecordHead head{};
    uint32_t carried16 = 0;
    QString Name;
    QString Currency;
    QString carried28;
    QString carried32;
    uint8_t carried36 = 0;
    // Tells whether the tiers of QMR7_SYMBOL_MARGIN_LEVEL apply to the group's accounts, which
    // point here through GroupID.
    uint8_t marginMode = 0;  // 1 = tiered margin levels
    uint32_t carried38 = 0;
    QString Company;
    // Needs no braces, since a QString starts out empty by itself. Texts() writes the five one
    // after another, each with its own two-byte count but no count for the array, so five empty
    // ones take 10 bytes.
    std::array<QString, 5> carried46;
    std::array<uint16_t, 3> carried66{};
    uint8_t carried72 = 0;
    uint16_t carried73 = 0;
    uint8_t carried75 = 0;
    std::array<uint32_t, 2> carried76{};
    uint32_t CreateUserID = 0;
    std::array<uint32_t, 3> carried88{};
    uint8_t carried100 = 0;
    std::array<uint8_t, 8> carried101{};
    QString carried109;

    bool operator==(const QMR7_GROUP_INFO&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.id), v(r.head), v(r.carried16), v.Text(r.Name, protocol::kTextLimit);
        v.Text(r.Currency, protocol::kCodeTextLimit), v.Text(r.carried28, protocol::kTextLimit);
        v.Text(r.carried32, protocol::kTextLimit), v(r.carried36), v(r.marginMode), v(r.carried38);
        v.Text(r.Company, protocol::kTextLimit), v.Texts(r.carried46, protocol::kTextLimit);
        v(r.carried66), v(r.carried72), v(r.carried73), v(r.carried75), v(r.carried76);
        v(r.CreateUserID), v(r.carried88), v(r.carried100), v(r.carried101);
        v.Text(r.carried109, protocol::kTextLimit);
    }
};

struct QMR7_TRADETIME_INFO {
    uint32_t ID = 0;
    RecordHead head{};
    uint32_t SymbolID = 0;
    uint8_t weekday = 0;        // 0 Sunday .. 6 Saturday
    uint16_t startMinute = 0;   // minutes after 00:00
    // Because the end minute belongs to the session, its length is endMinute - startMinute + 1: 60
    // to 119 runs from 01:00 through 01:59, which is 60 minutes. A session that lasts to the end
    // of the day ends at 1439, not 1440.
    uint16_t endMinute = 0;     // inclusive
    std::array<uint8_t, 2> carried25{};
    uint8_t Enable = 0;
    uint8_t carried28 = 0;
    QString carried29;
    std::array<uint32_t, 6> carried33{};
    uint8_t ignored = 0;        // 1 = left out of the trading-time test
    QString carried58;

    bool operator==(const QMR7_TRADETIME_INFO&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.ID), v(r.head), v(r.SymbolID), v(r.weekday), v(r.startMinute), v(r.endMinute);
        v(r.carried25), v(r.Enable), v(r.carried28), v.Text(r.carried29, protocol::kTextLimit);
        v(r.carried33), v(r.ignored), v.Text(r.carried58, protocol::kTextLimit);
    }
};

struct QMR7_HOLIDAY_INFO {
    uint32_t ID = 0;
    RecordHead head{};
    uint8_t carried16 = 0;
    int64_t FromTime = 0;
    int64_t ToTime = 0;
    // Holds several codes in one text, so it is written with the limit of 1024 instead of the 64
    // of a single code. A longer list makes the record fail to encode.
    QString symbols;            // the product codes the holiday covers
    uint8_t Enable = 0;
    std::array<uint8_t, 3> carried38{};
    std::array<uint32_t, 2> carried41{};
    QString name;
    uint16_t carried53 = 0;
    uint8_t carried55 = 0;
    std::array<uint32_t, 6> carried56{};
    // Kept apart from Enable: both bytes travel, and neither is derived from the other, so a
    // withdrawn holiday can still arrive with Enable set.
    uint8_t deleted = 0;        // non-zero: the holiday was withdrawn
    QString carried81;

    bool operator==(const QMR7_HOLIDAY_INFO&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.ID), v(r.head), v(r.carried16), v(r.FromTime), v(r.ToTime), v.Text(r.symbols, protocol::kTextLimit);
        v(r.Enable), v(r.carried38), v(r.carried41), v.Text(r.name, protocol::kTextLimit);
        v(r.carried53), v(r.carried55), v(r.carried56), v(r.deleted), v.Text(r.carried81, protocol::kTextLimit);
    }
};

struct QMR7_SYMBOL_MARGIN_LEVEL {
    uint32_t uID = 0;
    RecordHead head{};
    uint32_t symbolid = 0;
    // Bounds of the tier. Nothing here orders the tiers of a symbol or keeps their ranges from
    // overlapping or leaving gaps, so code that picks a tier cannot assume either. The margins are
    // doubles, unlike the whole-number margins of the symbol itself.
    double RangeMin = 0;
    double rangeMax = 0;
    double MarginInit = 0;
    double MarginMaint = 0;
    double carried52 = 0;
    uint16_t carried60 = 0;
    std::array<double, 3> carried62{};
    uint16_t carried86 = 0;
    std::array<double, 3> carried88{};
    uint16_t carried112 = 0;
    std::array<uint32_t, 3> carried114{};
    int64_t ModiTime = 0;
    uint32_t carried134 = 0;
    uint8_t status = 0;
    QString carried139;

    bool operator==(const QMR7_SYMBOL_MARGIN_LEVEL&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        v(r.uID), v(r.head), v(r.symbolid), v(r.RangeMin), v(r.rangeMax), v(r.MarginInit), v(r.MarginMaint);
        v(r.carried52), v(r.carried60), v(r.carried62), v(r.carried86), v(r.carried88), v(r.carried112);
        v(r.carried114), v(r.ModiTime), v(r.carried134), v(r.status), v.Text(r.carried139, protocol::kTextLimit);
    }
};

// One lot choice of a symbol; the list's first entry is the default lots.
struct SymbolLotChoice {
    double lots = 0;

    bool operator==(const SymbolLotChoice&) const = default;
    // The codec treats any element that is not a plain number or array as a record, so even this
    // single double needs a walk. It adds no header: a choice takes exactly 8 bytes.
    template <class R, class V>
    static void Fields(R& r, V& v) { v(r.lots); }
};

struct QMR7_DATA_SYMBOL {
    // Checked when writing and when reading. A list of 3 choices takes 2 + 3 * 8 = 26 bytes; one
    // of 65 fails the whole symbol in either direction.
    static constexpr uint16_t kLotChoiceLimit = 64;

    uint32_t id = 0;
    RecordHead head{};
    uint32_t Groupid = 0;
    QString Name;
    QString Source;
    QString carried28;
    uint8_t Enable = 0;
    uint8_t Digits = 0;
    uint32_t ContractSize = 0;
    // Signed: the writer sends the bits as an unsigned 16-bit value and the reader casts them
    // back, so -3 travels as 0xFFFD and returns as -3.
    int16_t spread = 0;
    int16_t spread2 = 0;
    uint8_t interestType = 0;
    QString carried43;
    std::array<uint32_t, 2> carried47{};
    uint32_t CompanyId = 0;
    uint32_t marginInitial = 0;
    uint32_t marginMaintenance = 0;
    uint32_t marginStopOut = 0;
    uint16_t marginHedged = 0;
    // The position in the array is the meaning, so the order initial, maintenance, stop-out must
    // be kept. The hedged margin is only 16 bits wide and follows as a field of its own, as in the
    // normal and holiday sets.
    std::array<uint32_t, 3> specialMargin{};  // initial, maintenance, stop-out
    uint16_t specialHedged = 0;
    std::array<uint32_t, 3> holidayMargin{};  // initial, maintenance, stop-out
    uint16_t holidayHedged = 0;
    double minVolume = 0;
    double volumeStep = 0;
    double maxVolume = 0;
    // May be empty, since zero choices is a valid count; check that before taking the first entry
    // as the default.
    std::vector<SymbolLotChoice> lotChoices;
    QString carried133;
    std::array<uint32_t, 2> carried137{};
    uint8_t carried145 = 0;
    double MlVolume = 0;
    uint32_t StopLevel = 0;
    uint32_t MaxStopL = 0;
    uint8_t PipsRatio = 0;
    double buyInterest = 0;
    double sellInterest = 0;
    uint32_t LargePipsRatio = 0;
    double carried183 = 0;
    QString carried191;
    std::array<double, 2> carried195{};
    uint8_t tripleInterestDay = 0;
    QString strBaseCurrency_;
    QString strProfitCurrency_;
    QString carried220;
    uint8_t uTradeState = 0;  // 1 full trading, 3 close only
    std::array<uint32_t, 3> carried225{};
    std::array<double, 4> carried237{};
    uint8_t carried269 = 0;
    // Bounds the contract's validity only when type is 2, so test type before comparing a time
    // with these.
    int64_t starttime = 0;
    int64_t endtime = 0;
    uint16_t uRange_ = 0;
    std::array<uint16_t, 3> carried288{};
    std::array<uint32_t, 6> carried294{};
    uint8_t carried318 = 0;
    uint8_t type = 0;  // 2 = contract valid from starttime to endtime
    std::array<uint16_t, 3> carried320{};
    int64_t carried326 = 0;
    uint8_t carried334 = 0;
    QString DipName;
    QString carried339;

    // PipsRatio is a single byte and cannot exceed 255; a non-zero LargePipsRatio overrides it.
    // With 10 and 0 the result is 10, with 10 and 1000 it is 1000. When both are 0 the result is
    // 0, so check it before dividing.
    uint32_t GetPipsRatio() const { return LargePipsRatio != 0 ? LargePipsRatio : PipsRatio; }
    double GetPointSize() const;

    bool operator==(const QMR7_DATA_SYMBOL&) const = default;
    template <class R, class V>
    static void Fields(R& r, V& v)
    {
        using protocol::kCodeTextLimit;
        using protocol::kTextLimit;
        v(r.id), v(r.head), v(r.Groupid), v.Text(r.Name, kTextLimit), v.Text(r.Source, kCodeTextLimit);
        v.Text(r.carried28, kTextLimit), v(r.Enable), v(r.Digits), v(r.ContractSize), v(r.spread), v(r.spread2);
        v(r.interestType), v.Text(r.carried43, kTextLimit), v(r.carried47), v(r.CompanyId);
        v(r.marginInitial), v(r.marginMaintenance), v(r.marginStopOut), v(r.marginHedged);
        v(r.specialMargin), v(r.specialHedged), v(r.holidayMargin), v(r.holidayHedged);
        // ShortList puts a two-byte count before the choices, where List would put four. The
        // reader checks that count against the limit and the bytes left before it allocates.
        v(r.minVolume), v(r.volumeStep), v(r.maxVolume), v.ShortList(r.lotChoices, kLotChoiceLimit);
        v.Text(r.carried133, kTextLimit), v(r.carried137), v(r.carried145), v(r.MlVolume);
        v(r.StopLevel), v(r.MaxStopL), v(r.PipsRatio), v(r.buyInterest), v(r.sellInterest);
        v(r.LargePipsRatio), v(r.carried183), v.Text(r.carried191, kTextLimit), v(r.carried195);
        v(r.tripleInterestDay), v.Text(r.strBaseCurrency_, kCodeTextLimit);
        v.Text(r.strProfitCurrency_, kCodeTextLimit), v.Text(r.carried220, kTextLimit);
        v(r.uTradeState), v(r.carried225), v(r.carried237), v(r.carried269), v(r.starttime), v(r.endtime);
        v(r.uRange_), v(r.carried288), v(r.carried294), v(r.carried318), v(r.type), v(r.carried320);
        v(r.carried326), v(r.carried334), v.Text(r.DipName, kCodeTextLimit), v.Text(r.carried339, kTextLimit);
    }
};
