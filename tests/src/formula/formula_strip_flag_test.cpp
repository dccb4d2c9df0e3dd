// The intraday strip flag has a word of its own: showing, hiding and
// importing never change a parameter, and formular.dat files written while
// the flag shared the first parameter's maximum still read.
#include "formula/records/formular_content.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace formula;

namespace {

class SilentUi : public FormulaStoreUi {
public:
    void ShowMessage(const QString&) override {}
    bool AskYesNo(const QString&) override { return true; }
    void ShowResult(const QString&) override {}
    FormulaExistsAnswer AskFormulaExists(const QString&) override { return FormulaExistsAnswer::OverwriteAll; }
    void DebugText(const QString&) override {}
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of everything a parameter is: limits, defaults, the fourth value
// and the per-period table.
QByteArray ParameterBytes(const CFormularContent& r)
{
    QByteArray b(reinterpret_cast<const char*>(&r.fixed), 128);  // paramMax..paramExtra
    for (const FLOAT11& row : r.periodParams)
        b.append(reinterpret_cast<const char*>(row.values), sizeof row.values);
    return b;
}

std::map<QString, QByteArray> ParametersOfFile(const QString& path)
{
    std::map<QString, QByteArray> out;
    bool complete = false;
    for (const auto& r : ParseFormularStoreFile(ReadAll(path), &complete))
        out[r->name] = ParameterBytes(*r);
    EXPECT_TRUE(complete);
    return out;
}

std::unique_ptr<CFormularContent> Own(const char* name, float max, float def)
{
    auto r = CFormularContent::CreateObject();
    r->name = QString::fromLatin1(name);
    r->fixed.isSystem = 0;
    r->fixed.paramCount = 2;
    for (int i = 0; i < 2; ++i) {
        r->fixed.paramMax[i] = max;
        r->fixed.paramMin[i] = 1;
        r->fixed.paramDefault[i] = def;
    }
    r->InitPeriodParams();
    return r;
}

class FormulaStripFlagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        userFile = dir.filePath(QStringLiteral("formular.dat"));
        SetFormularFilePathsForTesting(userFile, dir.filePath(QStringLiteral("Formular")));
        SetFormulaStoreUi(&ui);
        GetFormulaCatalogue().Clear();
    }
    void TearDown() override
    {
        SetFormularFilePathsForTesting({}, {});
        SetFormulaStoreUi(nullptr);
        GetFormulaCatalogue().Clear();
    }
    QTemporaryDir dir;
    QString userFile;
    SilentUi ui;
};

TEST_F(FormulaStripFlagTest, ShowHideAndImportKeepEveryParameterOfTheFile)
{
    GetFormulaCatalogue().AddFormular(Own("MINE", 100, 12));
    GetFormulaCatalogue().AddFormular(Own("ZERO", 0, -5));
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    const std::map<QString, QByteArray> before = ParametersOfFile(userFile);

    for (int flag : {1, 0, 1}) {
        GetFormulaCatalogue().ForEach([&](CFormularContent& r) { r.SetIntradayStripFlag(flag); });
        ASSERT_TRUE(LoadOrSaveFormulars(false));
        EXPECT_EQ(ParametersOfFile(userFile), before) << "flag " << flag;
        GetFormulaCatalogue().Clear();
        ASSERT_TRUE(LoadOrSaveFormulars(true));
        GetFormulaCatalogue().ForEach([&](CFormularContent& r) { EXPECT_EQ(r.IntradayStripFlag(), flag); });
    }

    // Imported for the strip: the formula's parameters as the exchange file has them.
    auto incoming = Own("NEW", 50, 9);
    const QByteArray incomingParameters = ParameterBytes(*incoming);
    const QString exchange = dir.filePath(QStringLiteral("in.xj"));
    {
        QFile f(exchange);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SerializeFormularExchangeFile({incoming.get()}));
    }
    ASSERT_TRUE(ImportFormularFile(exchange, false, true));
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    std::map<QString, QByteArray> after = ParametersOfFile(userFile);
    EXPECT_EQ(after[QStringLiteral("NEW")], incomingParameters);
    after.erase(QStringLiteral("NEW"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(GetFormulaCatalogue().FindFormular(QStringLiteral("NEW"))->IntradayStripFlag(), 1);
}

// data/formular_shared_strip_word.dat was written by the store while the flag
// was word 0 of the block (integer 0 or 1 over the first maximum).
TEST(FormulaStripFlagFile, FileOfTheSharedWordReadsItsFlagsAndLimits)
{
    const QByteArray bytes =
        ReadAll(QStringLiteral(TRADER_SOURCE_DIR "/tests/src/formula/data/formular_shared_strip_word.dat"));
    ASSERT_FALSE(bytes.isEmpty());
    bool complete = false;
    const FormulaRecords records = ParseFormularStoreFile(bytes, &complete);
    ASSERT_TRUE(complete);
    const struct {
        const char* name;
        int32_t flag;
        float max0;  // the first maximum as read
        float max1;
    } expected[] = {
        // Hidden: the 0 over a maximum of 100 is the flag; the limit comes
        // back as the smallest its default (12) and period values (30) fit.
        {"HIDDEN", 0, 30, 101},
        // Imported for the strip: integer 1 is no limit; its default is 9.
        {"IMPORTED", 1, 9, 0},
        {"NOPARAM", 1, 0, 0},
        // A maximum the flag never touched reads as set, as it did.
        {"UNTOUCHED", 1, 100, 0},
        // A 0 that is a real limit over negative values stays.
        {"NEGATIVE", 0, 0, 0},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        const CFormularContent& r = *records[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(r.IntradayStripFlag(), expected[i].flag);
        EXPECT_EQ(r.fixed.paramMax[0], expected[i].max0);
        EXPECT_EQ(r.fixed.paramMax[1], expected[i].max1);
    }

    // Saved again, the flag is in its own word and the limits stay as read.
    std::vector<CFormularContent*> list;
    for (const auto& r : records)
        list.push_back(r.get());
    const FormulaRecords again = ParseFormularStoreFile(SerializeFormularStoreFile(list, 2), &complete);
    ASSERT_TRUE(complete);
    ASSERT_EQ(again.size(), records.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i]->IntradayStripFlag(), records[i]->IntradayStripFlag());
        EXPECT_EQ(ParameterBytes(*again[i]), ParameterBytes(*records[i]));
        EXPECT_EQ(std::memcmp(&again[i]->fixed, &records[i]->fixed, sizeof(FormularFixedBlock)), 0);
    }
}

}  // namespace
