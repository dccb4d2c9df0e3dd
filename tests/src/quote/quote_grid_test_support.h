/*
 * Puts the process-wide folders, language, colours and stores into a known state before each test,
 * and releases the stores and resets the folders after it. A derived fixture calls this SetUp
 * before its own steps and this TearDown after them. Snapshot works from its arguments alone.
 */
#pragma once
// What the quote grid tests share: the installation's texts, a data folder
// of the test's own, known sign colours, fresh stores, and snapshots made
// from fixture records.
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "quote/tools/quote_grid_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

class QuoteGridTest : public ::testing::Test {
protected:
    // COLORREF holds red in the low byte: 0x38BC6C is red 6C, green BC, blue 38.
    static constexpr COLORREF kRise = 0x38BC6C;  // sign colours [23] and [25]
    static constexpr COLORREF kFall = 0x5543FF;
    static constexpr COLORREF kSignFlat = 0xCCCCCC;

    void SetUp() override
    {
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        // Dropped after the folder changes, so that texts loaded from an earlier folder are not
        // reused.
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(2);
        GetConfig()->SetDisplayOption(23, static_cast<int>(kRise));
        GetConfig()->SetDisplayOption(24, static_cast<int>(kSignFlat));
        GetConfig()->SetDisplayOption(25, static_cast<int>(kFall));
        quote_fixture::ResetStores();
    }
    void TearDown() override
    {
        quote_fixture::ReleaseStores();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
        platform::SetDataDirForTesting(QString());
    }

    static MarketInfo Snapshot(const quote_fixture::Product& p, const quote_fixture::Record& r)
    {
        MarketInfo m;
        std::memcpy(m.numeric.data(), r.data(), r.size());
        m.codeId = p.codeId;
        m.code = p.code;
        m.name = p.names[0];
        m.valid = 1;
        // The key's low 24 bits, lowest byte first: 0x030201 gives 1, 2, 3.
        m.market[0] = static_cast<uint8_t>(p.key);
        m.market[1] = static_cast<uint8_t>(p.key >> 8);
        m.market[2] = static_cast<uint8_t>(p.key >> 16);
        return m;
    }

    QTemporaryDir m_data;
};
