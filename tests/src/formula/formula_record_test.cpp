/*
 * Checks how a formula record is turned into bytes, read back and queried. FullRecord builds a
 * filled record, and the StoreNew and LoadNew helpers pass it through an ArchiveWriter and an
 * ArchiveReader, so tests can look at exact byte offsets as well as the fields that return. The
 * old form is written by hand, value by value, because its field order is the format. The
 * remaining tests cover parameter lookup by period, the limits of the parameter tables, copying
 * and the text shown for protected formulas.
 */
#include "formula/archive/bounded_archive.h"
#include "formula/formula_texts.h"
#include "formula/records/formular_content.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace formula;
using formula::archive::ArchiveReader;
using formula::archive::ArchiveWriter;

namespace {

// Takes a non-const record because storing changes it: FullRecord leaves hasStyleBlock unset, yet
// after this call the flag is set in the record as well as in the bytes.
QByteArray StoreNew(CFormularContent& r)
{
    ArchiveWriter out;
    r.StoreNew(out);
    return out.Bytes();
}

// The end check catches a reader that consumes less than the writer produced. It is an EXPECT,
// since a fatal ASSERT cannot be used in a function that returns a value.
std::unique_ptr<CFormularContent> LoadNew(const QByteArray& bytes)
{
    auto r = CFormularContent::CreateObject();
    ArchiveReader in(bytes);
    r->LoadNew(in);
    EXPECT_TRUE(in.AtEnd());
    return r;
}

// A record with every kind of field filled.
std::unique_ptr<CFormularContent> FullRecord()
{
    auto r = CFormularContent::CreateObject();
    r->name = QStringLiteral("MACD");
    r->source = QStringLiteral("dif:ema(close,short)-ema(close,long);");
    r->fixed.paramCount = 2;
    for (int i = 0; i < 2; ++i) {
        r->fixed.paramMin[i] = 1;
        r->fixed.paramMax[i] = 100;
        // Gives defaults 10 and 20, so a looked-up value shows which parameter it came from.
        r->fixed.paramDefault[i] = 10.0f * (i + 1);
        r->fixed.paramExtra[i] = 7;
        r->paramNames[i] = QStringLiteral("p%1").arg(i);
    }
    r->fixed.lineLevels[0] = kUnsetLineLevel;
    r->fixed.showInKLineStrip = 1;
    r->fixed.periodEnabled[3] = 0;
    r->fixed.reserved4[5] = 0xAB;  // unknown bytes are carried
    // Must follow the count and the defaults, which it turns into one row per parameter. The next
    // line then replaces a single 20 with 33 to mark a value that only the rows hold.
    r->InitPeriodParams();
    r->periodParams[1].values[4] = 33;
    // hasStyleBlock is deliberately not set here; storing and copying have to derive it from the
    // block being present.
    r->styleBlock = std::make_unique<FormularStyleBlock>();
    r->styleBlock->spare[2] = 9;
    r->category = QStringLiteral("趋势");
    r->termClass = QStringLiteral("中期");
    r->reservedTextC = QStringLiteral("kept");
    for (int l = 0; l < kFormulaLanguageCount; ++l) {
        r->descriptionByLang[l] = QStringLiteral("d%1").arg(l);
        r->categoryByLang[l] = QStringLiteral("c%1").arg(l);
    }
    return r;
}

TEST(FormularContentRecord, NewFormatGoldenLayoutAndRoundTrip)
{
    auto r = FullRecord();
    const QByteArray bytes = StoreNew(*r);

    // Fixed block byte for byte, then marker, style flag and block, rows.
    ASSERT_GT(bytes.size(), 240 + 4 + 1 + 72 + 1);
    // The offsets add up as 240 for the fixed block, 4 for the marker, 1 for the flag at 244 and
    // 72 for the style block from 245, which puts the row count at 317. The size assertion has to
    // come first because these reads index straight into the array.
    EXPECT_EQ(0, std::memcmp(bytes.constData(), &r->fixed, 240));
    EXPECT_EQ(static_cast<uint8_t>(bytes[199]), 1) << "hasStyleBlock set because a style block exists";
    EXPECT_EQ(bytes.mid(240, 4).toHex(), QByteArray("1a1eb703"));
    EXPECT_EQ(static_cast<uint8_t>(bytes[244]), 1);
    EXPECT_EQ(bytes.mid(245, 4).toHex(), QByteArray("05000000"));
    EXPECT_EQ(static_cast<uint8_t>(bytes[245 + 72]), 2) << "row count";

    auto back = LoadNew(bytes);
    // Storing the loaded record again covers fields that have no check of their own below.
    EXPECT_EQ(StoreNew(*back), bytes) << "a record read back is written identically";
    EXPECT_EQ(back->periodParams.size(), 2u);
    EXPECT_EQ(back->periodParams[1].values[4], 33);
    EXPECT_EQ(back->styleBlock->spare[2], 9);
    EXPECT_EQ(back->categoryByLang[2], QStringLiteral("c2"));
    EXPECT_EQ(back->reservedTextC, QStringLiteral("kept"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(back->fixedValues[i], back->fixed.paramMin[i]);
        EXPECT_LE(back->fixedValues[i], back->fixed.paramMax[i]);
    }
}

TEST(FormularContentRecord, MismatchedRowsAreRebuiltFromDefaults)
{
    auto r = FullRecord();
    r->periodParams.push_back(FLOAT11{});  // 3 rows, 2 parameters
    const QByteArray bytes = StoreNew(*r);
    // With 3 rows for 2 parameters no rows are written at all, so loading fills both rows from the
    // defaults and the 33 turns back into 20.
    EXPECT_EQ(static_cast<uint8_t>(bytes[245 + 72]), 0);
    auto back = LoadNew(bytes);
    ASSERT_EQ(back->periodParams.size(), 2u);
    EXPECT_EQ(back->periodParams[1].values[4], 20) << "default, the stored row value is gone";
}

TEST(FormularContentRecord, OldFormatLoadsWithGbkTextsAndFourParameters)
{
    // An old-form record as older installations wrote it: untagged GBK texts.
    ArchiveWriter out;
    // Writes a text as one length byte followed by its raw bytes, without a terminator, so a text
    // can have at most 255 bytes.
    auto gbk = [&](const QByteArray& bytes) {
        out.WriteU8(static_cast<uint8_t>(bytes.size()));
        out.WriteBytes(bytes.constData(), static_cast<size_t>(bytes.size()));
    };
    gbk("");                                  // sealedTextA
    for (float v : {5.f, 6.f, 7.f, 8.f})      // defaults
        out.WriteF32(v);
    gbk("\xbe\xf9\xcf\xdf");                  // description "均线"
    gbk("ma1:ma(close,p1);");                 // source
    gbk("");                                  // annotation
    out.WriteU8(1);                           // drawOnMainChart
    out.WriteI32(1);
    out.WriteI32(0);
    out.WriteI32(1);
    for (int i = 0; i < 4; ++i)
        out.WriteF32(100);
    for (int i = 0; i < 4; ++i)
        out.WriteF32(1);
    gbk("MA");
    for (const char* p : {"p1", "p2", "p3", "p4"})
        gbk(p);
    out.WriteU8(5);                           // paramCount beyond the four carried
    gbk("");
    out.WriteU8(0);
    for (int i = 0; i < 7; ++i)
        out.WriteF32(0);
    gbk("");
    for (int i = 0; i < 4; ++i)
        out.WriteF32(0);

    auto r = CFormularContent::CreateObject();
    ArchiveReader in(out.Bytes());
    r->LoadOld(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r->name, QStringLiteral("MA"));
    EXPECT_EQ(r->description, QStringLiteral("均线"));
    EXPECT_EQ(r->fixed.paramCount, 5);
    // The old form has room for four names, so the fifth parameter stays unnamed while the count
    // of 5 is kept.
    EXPECT_TRUE(r->paramNames[4].isEmpty());
    EXPECT_TRUE(r->periodParams.empty());
    // Without rows the lookup falls back to the parameter's default; index 3 is the last of 5, 6,
    // 7, 8.
    EXPECT_EQ(GetFormularParamValue(3, 5, *r), 8);

    // Written again in the old form it gives the same bytes, now tagged UTF-16.
    ArchiveWriter again;
    r->StoreOld(again);
    auto r2 = CFormularContent::CreateObject();
    ArchiveReader in2(again.Bytes());
    r2->LoadOld(in2);
    EXPECT_EQ(r2->description, r->description);
    EXPECT_EQ(r2->fixed.paramCount, 5);
}

TEST(FormularContentRecord, ParamValueByPeriod)
{
    auto r = FullRecord();
    r->periodParams[0].values[2] = 11;   // slot 2 holds period code 1
    r->periodParams[0].values[14] = 12;  // slot 14 holds period code 8
    struct Case {
        // A period code is not a slot number: code 1 reads slot 2, code 3 reads slot 4 (the 33
        // from FullRecord) and code 8 reads slot 14. Parameter 2 has no row, and its default was
        // never set, hence 0.
        int n, period;
        float expected;
    } const cases[] = {
        {0, 1, 11}, {0, 8, 12}, {0, 35, 10}, {0, 999, 10} /* unknown period: column 0 */,
        {1, 4, 20}, {1, 3, 33}, {2, 1, 0} /* no row: default */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFormularParamValue(c.n, c.period, *r), c.expected) << c.n << " " << c.period;

    // In this mode the value comes from fixedValues, so period 1 gives 42 although its row still
    // holds 11.
    r->fixed.fixedValueMode = 1;
    r->fixedValues[0] = 42;
    EXPECT_EQ(GetFormularParamValue(0, 1, *r), 42);
    // The limit is the table size of 8, not paramCount: index 2 was accepted above with only two
    // parameters.
    EXPECT_THROW(GetFormularParamValue(-1, 1, *r), std::invalid_argument);
    EXPECT_THROW(GetFormularParamValue(8, 1, *r), std::invalid_argument);
}

TEST(FormularContentRecord, OversizedParamCountStaysInsideTables)
{
    auto r = FullRecord();
    r->fixed.paramCount = 200;
    r->InitPeriodParams();
    EXPECT_EQ(r->periodParams.size(), 8u);
    auto back = LoadNew(StoreNew(*r));
    EXPECT_EQ(back->fixed.paramCount, 200) << "the stored byte is kept";
    EXPECT_EQ(back->periodParams.size(), 8u);
}

TEST(FormularContentRecord, CopyTakesRecordButNotLanguageCopies)
{
    auto from = FullRecord();
    CFormularContent to;
    to.descriptionByLang[0] = QStringLiteral("mine");
    to.Copy(from.get());
    // A null source must leave the target as the first copy made it.
    to.Copy(nullptr);
    FormularFixedBlock expected = from->fixed;
    expected.hasStyleBlock = 1;  // the unflagged style block is carried
    EXPECT_EQ(0, std::memcmp(&to.fixed, &expected, sizeof to.fixed));
    ASSERT_TRUE(to.styleBlock);
    EXPECT_EQ(to.styleBlock->spare[2], 9);
    EXPECT_EQ(to.periodParams.size(), 2u);
    EXPECT_EQ(to.source, from->source);
    EXPECT_EQ(to.descriptionByLang[0], QStringLiteral("mine"));
    EXPECT_TRUE(to.categoryByLang[1].isEmpty());
}

TEST(FormularContentRecord, DisplaySourceAndIntradayFlag)
{
    // Each text id becomes visible in the result, so the check below shows which text was asked
    // for.
    SetFormulaTextLookup([](int id) { return QStringLiteral("T%1").arg(id); });
    CFormularContent r;
    r.source = QStringLiteral("x:close;");
    EXPECT_EQ(GetFormularDisplaySource(r), r.source);
    r.fixed.isProtected = 1;
    EXPECT_EQ(GetFormularDisplaySource(r), QStringLiteral("T4661"));
    r.sealedTextB = QStringLiteral("s");
    EXPECT_TRUE(GetFormularDisplaySource(r).isEmpty());
    SetFormulaTextLookup({});

    r.fixed.paramMax[0] = 100.0f;
    r.SetIntradayStripFlag(1);
    EXPECT_EQ(r.fixed.paramMax[0], 100.0f) << "the flag has a word of its own";
    EXPECT_EQ(r.IntradayStripFlag(), 1);
    // Spaces count as content here.
    EXPECT_TRUE(IsNotBlank(QStringLiteral("   ")));
    EXPECT_FALSE(IsNotBlank(QString()));
}

}  // namespace
