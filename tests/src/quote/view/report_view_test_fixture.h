/*
 * Builds the surroundings a quote list needs and takes them down again. SetUp points the program's
 * folders at temporary ones, resets the stores, binds the recording library, writes a five-tab
 * configuration and files the products. A test may then rewrite the configuration or the account
 * mode before MakeView creates the view, selects its first list and runs the posted events.
 * SwitchTo and Pump drive the view from there, while TabKeys and LiveCodes read back the result.
 * Most of the state lives in process-wide objects, so TearDown destroys the view first and then
 * undoes the bindings.
 */
#pragma once
// The quote list view's fixture: fixture stores, a recording quote library
// and an installation whose list configuration each test writes.
#include "quote/view/report_view.h"

#include "app/catalogues/stock_public.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/market_data_interface.h"
#include "data/quote_request_port.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"
#include "quote/tools/quote_grid_fixture.h"
#include "tests/src/data/quote_store_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace report_view_test {

using namespace quote_fixture;

// SetUp does not put this back, so it keeps the ticks that earlier tests added. Tests have to work
// with differences and not with absolute values. Being inline, it is one variable for all sources
// that include the header.
inline uint32_t g_reportViewTestTicks = 100000;
inline uint32_t ReportViewTestTicks() { return g_reportViewTestTicks; }

constexpr int kMetalsKey = 0x80302;
constexpr int kEnergyKey = 0x80303;
constexpr int kIndexKey = 0x80306;
constexpr int kEmptyKey = 0x80305;  // a classification without a tradable product

class ReportViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        // The text instance is dropped so that the next GetInstance call builds it after the
        // language folder has been set.
        CTextRes::DestroyInstance();
        GetLangPublic()->SetLanguage(2);
        CTextRes::GetInstance()->SetLangType(2);
        ResetStores();
        quote_requests::Bind(&library);
        // A new recording library has received no push set yet.
        GetDataInterface()->Subscriptions().SetLastPushed({});
        GetStockPublic()->Init();
        GetConfig()->SetDisplayOption(report_view::kTimedRefreshOption, 1);
        GetConfig()->m_nAccountKind[2] = 1;
        // A view destroyed by an earlier test leaves its list key behind. Zero makes each test
        // start on the first tab unless it sets a key itself.
        report_view::SetLastListKey(0);
        IBusinessWnd::SetTickSourceForTesting(&ReportViewTestTicks);
        WriteLists({255, 0x80301, kMetalsKey, kEnergyKey, kIndexKey});
        BuildProducts();
    }
    void TearDown() override
    {
        // The view goes while the stores and the library are still in place, because its
        // destruction stores the last list key and gives back its push subscriptions.
        m_view.reset();
        m_parent.reset();
        IBusinessWnd::SetTickSourceForTesting(nullptr);
        // The library is a member of the fixture, so the global binding must not outlive it.
        quote_requests::Bind(nullptr);
        GetConfig()->m_nAccountKind[2] = 0;
        ReleaseStores();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
    }

    // The installation's list configuration: the keys in tab order.
    void WriteLists(const std::vector<int>& keys, const QString& extra = QString())
    {
        QDir().mkpath(m_install.path() + QStringLiteral("/config"));
        QFile file(m_install.path() + QStringLiteral("/config/ziver.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QStringLiteral("[BLOCK]\n");
        for (size_t i = 0; i < keys.size(); ++i) {
            // Entries are numbered from 1 in the order of the keys. {255, 0x80301} gives
            // blockid1=255 and blockid2=525057 with the name List525057.
            const QString n = QString::number(i + 1);
            // The favourites tab carries the favourites block's name.
            if (keys[i] == 255)
                text += QStringLiteral("blockid%1=255\nblockname%1=自选\nblocknamew%1=Favourites\n").arg(n);
            else
                text += QStringLiteral("blockid%1=%2\nblockname%1=L%2\nblocknamew%1=List%2\n").arg(n).arg(keys[i]);
        }
        // The extra text follows the last entry, so plain lines in it still belong to [BLOCK]
        // until it opens a section of its own.
        text += extra;
        file.write(text.toUtf8());
        file.close();
        // Profile text is cached, so a test that rewrites the file while a view exists would
        // otherwise go on reading the old keys.
        platform::ClearProfileCache();
    }

    // 40 currency pairs, five products each of metals, energy and indices,
    // and a classification whose products the trade side does not offer.
    void BuildProducts()
    {
        std::vector<Product> all;
        std::vector<std::pair<int, std::vector<Product>>> lists = {
            {0x80301, {}}, {kMetalsKey, {}}, {kEnergyKey, {}}, {kIndexKey, {}}};
        // The counts and prefixes run parallel to the lists above; a new list needs an entry in
        // each of the three.
        const int counts[] = {40, 5, 5, 5};
        const char prefix[] = {'F', 'M', 'E', 'I'};
        for (size_t l = 0; l < lists.size(); ++l)
            for (int i = 0; i < counts[l]; ++i) {
                // Numbering from 10 keeps each code at three characters, F10 to F49 for the pairs,
                // so text order is the same as creation order.
                const QString code = QString(QLatin1Char(prefix[l])) + QString::number(10 + i);
                lists[l].second.push_back(MakeProduct(code, static_cast<uint32_t>(lists[l].first), 5, code, code, code));
                all.push_back(lists[l].second.back());
            }
        const Product loose = MakeProduct(QStringLiteral("X10"), kEmptyKey, 5, QStringLiteral("X"),
                                          QStringLiteral("X"), QStringLiteral("X"));
        all.push_back(loose);
        SetDictionary(all);
        // The id runs on across the lists, so no two products share one. It is raised before the
        // quote is made: the first product gets id 1 and the value 1.002, the second id 2 and
        // 1.003. The loose product never passes through this loop, which is why its list has
        // nothing to trade.
        uint32_t id = 1;
        for (auto& [key, products] : lists) {
            std::vector<Record> records;
            for (const Product& p : products) {
                AddTradeProduct(p, id++);
                records.push_back(Quote(p, 1.0f, 1.0f + static_cast<float>(id) * 0.001f));
            }
            FilePage(static_cast<uint32_t>(key), records);
            FilePage(static_cast<uint32_t>(key), records, 8);
        }
        GetData()->FenLei().SaveOneStock(kEmptyKey, loose.code, loose.codeId);
        forex = lists[0].second;
        energy = lists[2].second;
    }

    // A created view over a shown parent, table mode, on its first list.
    CReportView& MakeView(int showType = 1)
    {
        m_view.reset();  // before its parent goes
        m_parent = std::make_unique<QWidget>();
        // The parent counts as shown, and its children with it, without a window appearing on the
        // screen.
        m_parent->setAttribute(Qt::WA_DontShowOnScreen);
        m_parent->resize(800, 600);
        m_view = std::make_unique<CReportView>();
        EXPECT_TRUE(m_view->Create(m_parent.get(), QRect(0, 0, 800, 600)));
        m_view->m_rect = paint::Rect(0, 0, 800, 600);  // its place in the page, as the layout sets it
        m_parent->show();
        m_view->SetShowType(showType);
        m_view->SelectInitialList();
        Pump();
        return *m_view;
    }
    // Handling one posted event can post another, as a tab change does, so the loop is run three
    // times.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    std::vector<int> TabKeys() const
    {
        std::vector<int> keys;
        for (const auto& [index, tab] : m_view->TabStrip()->GetPageMap())
            keys.push_back(tab.key);
        return keys;
    }
    // The index is the page position and not the list key. The change handler is called directly,
    // so the switch does not depend on the strip announcing it.
    void SwitchTo(int index)
    {
        m_view->TabStrip()->SetCurPage(index);
        m_view->OnTabChanged(index);
        Pump();
    }
    static std::vector<int32_t> LiveCodes() { return GetDataInterface()->Subscriptions().GetLiveCodes(); }

    QTemporaryDir m_data;
    QTemporaryDir m_install;
    quote_test::RecordingQuoteLibrary library;
    std::vector<Product> forex;
    std::vector<Product> energy;
    // Members are destroyed in reverse order, so declaring the parent before the view drops the
    // view first here too, as TearDown does.
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CReportView> m_view;
};

}  // namespace report_view_test
