// The trade window: price texts, its tiles in both modes, scrolling, and a
// pick that reaches the receiver with the product's code.
#include "libs/controls/trade_window.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// WM_USER is 1024, so the picks are recorded under the number 1135.
constexpr uint32_t kPick = platform::WM_USER + 111;

struct PickRecorder : platform::MessageWindow<QObject> {
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // A missing payload, or one of another type, gives a null pointer and is recorded as "?",
        // so a wrong payload shows up in the compared text.
        const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload);
        picks.push_back(QStringLiteral("%1 %2").arg(m.message).arg(text ? text->value : QStringLiteral("?")));
        return 0;
    }
    QStringList picks;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint p)
{
    // Qt's buttons() tells what is held after the event: left for a press, nothing for the release
    // that lets it go. A move has no causing button either.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST(TradeWindowFormat, PricesAndClock)
{
    struct Case {
        double price;
        int digits;
        const char* text;
    };
    // The rows cover the edges of the format: a tie goes to the even digit (1.5 to 2, -1.25 to
    // -1.2), a value that rounds to zero loses its minus, digits are held to 0 through 10, and NaN
    // gives dashes.
    const Case cases[] = {
        {1.23456, 2, "1.23"},   {1.5, 0, "2"},       {-1.25, 1, "-1.2"},
        {-0.001, 2, "0.00"},    {3, -1, "3"},        {0.1, 12, "0.1000000000"},
        {1925.5, 5, "1925.50000"}, {std::numeric_limits<double>::quiet_NaN(), 2, "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPelmoraWnd::FormatPrice(c.price, c.digits), QString::fromLatin1(c.text)) << c.price << " " << c.digits;
    EXPECT_EQ(CPelmoraWnd::FormatClock(0), QStringLiteral("--:--:--"));
    // 2026-12-14 09:05:07 UTC plus 999 ms: whole seconds only.
    EXPECT_EQ(CPelmoraWnd::FormatClock(1797239107999ull), QStringLiteral("09:05:07"));
}

class TradeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::GetInstance()->SetLangType(2);
        parent_.resize(501, 164);
        // Without a parent Create must fail; the same call with one then succeeds and leaves the
        // window hidden until show().
        ASSERT_FALSE(wnd_->Create(12000, QRect(8, 45, 483, 109), nullptr, 1361, kPick, &receiver_));
        ASSERT_TRUE(wnd_->Create(12000, QRect(8, 45, 483, 109), &parent_, 1361, kPick, &receiver_));
        EXPECT_TRUE(wnd_->isHidden());
        parent_.show();
        wnd_->show();
    }
    void TearDown() override
    {
        // The language and its root folder are shared by the whole process, so they are put back
        // for the tests that follow.
        CTextRes::GetInstance()->SetLangType(0);
        SetLangRootDirForTesting(QString());
    }
    void Fill(int count)
    {
        // Products are added from the last to the first, so only the sort can put P01 on tile 0.
        // The number is padded to two digits because codes sort as text, where P2 would come after
        // P11. Product 1 has a sell price of zero.
        for (int i = count; i >= 1; --i) {
            const QString code = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            wnd_->SetTradeWnd({code, QStringLiteral("Product %1").arg(i), 2, i == 1 ? 0 : 100.0 + i, 100.5 + i});
        }
        wnd_->SortAllTradeWnd();
    }
    // Leaves a picture in the temp folder for looking at; the result of the save isn't checked, so
    // a failed write fails no test.
    void Save(const char* name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("trade_window_png"));
        QDir().mkpath(dir);
        wnd_->grab().toImage().save(QStringLiteral("%1/%2.png").arg(dir, QLatin1String(name)));
    }
    void Pick(int pressTile, int releaseTile)
    {
        const QPoint press = wnd_->TileRect(pressTile).center();
        const QPoint release = wnd_->TileRect(releaseTile).center();
        // Move, press and release follow the order of a real click. The pick reaches the receiver
        // through the event queue, so events are processed before anyone looks at picks.
        Mouse(wnd_, QEvent::MouseMove, press);
        Mouse(wnd_, QEvent::MouseButtonPress, press);
        Mouse(wnd_, QEvent::MouseButtonRelease, release);
        QCoreApplication::processEvents();
    }

    QWidget parent_;
    CPelmoraWnd* wnd_ = new CPelmoraWnd(&parent_);
    // Members are destroyed in reverse order, so the receiver goes before parent_ and the window
    // it owns.
    PickRecorder receiver_;
};

TEST_F(TradeWindowTest, TilesAreKeptPerProductSortedAndRemoved)
{
    wnd_->SetTradeWnd({QStringLiteral("XAG"), QStringLiteral("Silver"), 3, 24.1, 24.2});
    wnd_->SetTradeWnd({QStringLiteral("XAU"), QStringLiteral("Gold"), 2, 1900, 1901});
    wnd_->SetTradeWnd({QStringLiteral("XAG"), QStringLiteral("Silver"), 3, 24.3, 24.4});  // renewed, not added
    wnd_->SetTradeWnd({QStringLiteral("CL"), QStringLiteral("Oil"), 2, 70, 71});
    ASSERT_EQ(wnd_->TradeWnds().size(), 3u);
    // The product code is the key: the second XAG replaces the prices in place and keeps position
    // 0 until the sort.
    EXPECT_EQ(wnd_->TradeWnds()[0].sell, 24.3);
    wnd_->SortAllTradeWnd();
    QStringList order;
    for (const TradeWndItem& i : wnd_->TradeWnds())
        order << i.product;
    EXPECT_EQ(order, (QStringList{"CL", "XAG", "XAU"}));
    wnd_->RemoveAllTradeWnd();
    EXPECT_TRUE(wnd_->TradeWnds().empty());
    EXPECT_EQ(wnd_->TileAt(QPoint(20, 30)), -1);
}

TEST_F(TradeWindowTest, APressAndReleaseOnOneTilePostsItsProduct)
{
    Fill(3);
    Pick(1, 1);
    EXPECT_EQ(receiver_.picks, QStringList{QStringLiteral("1135 P02")});
    // Neither a release on another tile nor one without a press may add a pick, so the count stays
    // at 1.
    Pick(0, 2);  // released over another tile
    Mouse(wnd_, QEvent::MouseButtonRelease, wnd_->TileRect(0).center());  // no press before
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver_.picks.size(), 1);
}

TEST_F(TradeWindowTest, ModesAndScrollingShowTheRightTiles)
{
    Fill(11);  // four columns: three rows, two fit below the header
    wnd_->SetSvrTime(1797239107000ull);
    Save("expanded");
    CTextRes::GetInstance()->SetLangType(0);
    // Setting the language alone doesn't retext the window; ChangeLange does, with the title from
    // the same text id that Create was given.
    wnd_->ChangeLange();
    EXPECT_EQ(wnd_->windowTitle(), CTextRes::GetInstance()->LoadStringW(12000));
    Save("expanded-zh");
    // Two rows of four show tiles 0 to 7; a tile out of view has an empty rectangle.
    EXPECT_FALSE(wnd_->TileRect(7).isEmpty());
    EXPECT_TRUE(wnd_->TileRect(8).isEmpty());
    EXPECT_GE(wnd_->TileRect(0).top(), CPelmoraWnd::kHeaderHeight);
    EXPECT_LE(wnd_->TileRect(7).bottom(), wnd_->height() - 1);

    // An angle delta of -120 is one wheel notch down and moves one row. Three rows with two in
    // view allow a first row of 1 at most, so the second notch changes nothing.
    QWheelEvent down(QPointF(50, 50), wnd_->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(wnd_, &down);
    QCoreApplication::sendEvent(wnd_, &down);  // no further than the last row
    EXPECT_EQ(wnd_->FirstRow(), 1);
    EXPECT_TRUE(wnd_->TileRect(0).isEmpty());
    // Tile 10 sits in the third row and can be clicked only after the scroll.
    Pick(10, 10);
    EXPECT_EQ(receiver_.picks, QStringList{QStringLiteral("1135 P11")});

    // The collapsed owner leaves 35 pixels: one row, no header.
    wnd_->setGeometry(8, 45, 483, 35);
    wnd_->SetWndMode(1);
    EXPECT_EQ(wnd_->FirstRow(), 1);  // still a row to scroll to
    // Sorting also goes back to the top: tile 0 was scrolled out before and now starts right below
    // the gap.
    wnd_->SortAllTradeWnd();
    Save("collapsed");
    EXPECT_EQ(wnd_->TileRect(0).top(), CPelmoraWnd::kGap);
    EXPECT_TRUE(wnd_->TileRect(4).isEmpty());
    EXPECT_LE(wnd_->TileRect(3).bottom(), wnd_->height() - 1);
}

TEST_F(TradeWindowTest, APickAfterTheReceiverIsGoneIsDropped)
{
    auto* receiver = new PickRecorder;
    // A second Create swaps the fixture's receiver for one the test can delete early.
    wnd_->Create(12000, QRect(8, 45, 483, 109), &parent_, 1361, kPick, receiver);
    wnd_->show();
    Fill(2);
    delete receiver;
    Pick(0, 0);  // must not touch the freed receiver
    SUCCEED();
}

}  // namespace
