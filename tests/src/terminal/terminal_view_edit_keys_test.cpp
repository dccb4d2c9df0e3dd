// Keys typed into a view's own edits in the composed terminal stay there:
// the lots and slippage of the tick-list page's quick-trade panel (double-
// and one-click modes), the volume bounds of the chart view's full tick list
// and the quote grid's lots editor. Each edit then holds what was typed, the
// focus stays in it and the keyboard wizard stays shut; a digit typed on the
// quote grid itself still opens the wizard.
#include "terminal_fixture.h"

#include "app/config/user_usage_habit.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tick_list_view.h"
#include "chart/kline/chart_view.h"
#include "dialogs/settings/keyboard_wizard.h"
#include "libs/controls/trade_edit.h"
#include "platform/command_ids.h"
#include "trade/store/trade_data.h"
#include "ui/grid/in_place_list.h"
#include "ui/virtual/virtual_screen.h"
#include "tests/support/widget_click.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

using namespace terminaltest;

namespace {

constexpr uint32_t kCommand = 0x0111;

class TerminalViewEditKeys : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(LogIn());
        Frame()->resize(1600, 1000);
        Frame()->activateWindow();
        QApplication::setActiveWindow(Frame());
        PumpEvents();
    }

    static bool WizardShown() { return VisibleWindow<CDLGKeyAngel>() != nullptr; }
    static int ActiveType() { return GetAppServices().mainFrame->ActiveBusinessType(); }

    // A press and release of the left button at a point of a view's host,
    // after a move there, as the window system delivers them.
    static void ClickHost(QWidget* host, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), host->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(host, &move);
        test_input::Click(host, at);
        PumpEvents();
    }

    // The edit clicked, emptied and typed into key by key; true when the
    // edit (or the combo box it is part of) kept the focus throughout and the
    // wizard never showed.
    static bool TypeInto(QLineEdit* edit, const QString& text)
    {
        QWidget* holder = qobject_cast<QComboBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setFocus(Qt::MouseFocusReason);
        PumpEvents();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        bool stayed = QApplication::focusWidget() == holder;
        for (const QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            PumpEvents();
            stayed = stayed && QApplication::focusWidget() == holder && !WizardShown();
        }
        return stayed;
    }
};

TEST_F(TerminalViewEditKeys, KeysTypedIntoAViewsEditsStayThere)
{
    // The tick-list page: its lots edit takes keys in both quick modes.
    CFenbiView* ticks = VisibleChild<CFenbiView>();
    ASSERT_TRUE(ticks && ticks->Host());
    CTradeWndEx& panel = ticks->TradePanel();
    ASSERT_TRUE(panel.m_pLotsEdit && panel.m_pSlippageEdit);
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = true;
    const QPoint mode = ticks->Host()->VirtualToHost(
        &panel.m_modeButton, QPoint(panel.m_modeButton.m_nWidth / 2, panel.m_modeButton.m_nHeight / 2));
    for (int want : {2, 1}) {
        ClickHost(ticks->Host(), mode);
        ASSERT_EQ(GetTradeData()->Settings().tradeMode, want);
        ASSERT_EQ(ActiveType(), BusinessWindowType::TickListView);
        ASSERT_TRUE(panel.m_pLotsEdit->isEnabled());
        const QString lots = want == 2 ? QStringLiteral("0.5") : QStringLiteral("12");
        EXPECT_TRUE(TypeInto(panel.m_pLotsEdit, lots)) << "mode " << want;
        EXPECT_EQ(panel.m_pLotsEdit->text(), lots) << "mode " << want;
    }
    // The slippage edit, shown or not, keeps its keys as well.
    panel.m_pSlippageEdit->show();
    EXPECT_TRUE(TypeInto(panel.m_pSlippageEdit, QStringLiteral("3")));
    EXPECT_EQ(panel.m_pSlippageEdit->text(), QStringLiteral("3"));

    // The chart view's full tick list, reached by its hot key: both volume bounds.
    CKLineView* chart = VisibleChild<CKLineView>();
    ASSERT_TRUE(chart && chart->Host());
    ClickHost(chart->Host(), QPoint(chart->Host()->width() / 2, chart->Host()->height() / 2));
    ASSERT_EQ(ActiveType(), BusinessWindowType::ChartView);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return chart->Mode() == 4; }, 5000));
    auto* full = dynamic_cast<CFullFenBiWnd*>(&chart->FullTickList());
    ASSERT_TRUE(full && full->m_pFilterCheck && full->m_pMinEdit && full->m_pMaxEdit);
    QTest::mouseClick(full->m_pFilterCheck, Qt::LeftButton);
    PumpEvents();
    ASSERT_TRUE(full->m_pMinEdit->isEnabled());
    EXPECT_TRUE(TypeInto(full->m_pMinEdit, QStringLiteral("15")));
    EXPECT_TRUE(TypeInto(full->m_pMaxEdit, QStringLiteral("250")));
    EXPECT_EQ(full->m_pMinEdit->text(), QStringLiteral("15"));
    EXPECT_EQ(full->m_pMaxEdit->text(), QStringLiteral("250"));
    EXPECT_EQ(chart->Mode(), 4);

    // The quote grid in one-click mode: its lots editor keeps the keys.
    CReportView* list = VisibleChild<CReportView>();
    CGridCtrl* grid = QuoteGrid();
    ASSERT_TRUE(list && grid);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(5, grid->height() - 5));
    PumpEvents();
    ASSERT_EQ(ActiveType(), BusinessWindowType::QuoteList);
    // The lots column, as the column chooser adds it; the table command lays the grid out again.
    ColumnList& columns = list->GetColumns();
    if (std::none_of(columns.begin(), columns.end(), [](const CataloguePair& e) { return e.column == CGridManager::kLotsColumnId; }))
        columns.push_back({CGridManager::kLotsColumnId, 60});
    platform::PostWindowMessage(Frame(), kCommand, platform::cmd::QuoteTable, 0);
    int lotsColumn = -1;
    ASSERT_TRUE(WaitUntil([&] {
        grid = QuoteGrid();
        lotsColumn = -1;
        for (int c = 0; grid && c < grid->GetColumnCount(); ++c)
            if (const CGridCellBase* head = grid->GetCell(0, c); head && head->GetData() == CGridManager::kLotsColumnId)
                lotsColumn = c;
        return lotsColumn >= 0 && QuoteListFilled();
    }, 10000));
    paint::Rect cell;
    ASSERT_TRUE(grid->GetCellRect(1, lotsColumn, cell));
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseDClick(grid, Qt::LeftButton, {}, at);
    PumpEvents();
    CInPlaceList* editor = VisibleChild<CInPlaceList>(grid);
    ASSERT_TRUE(editor && editor->lineEdit());
    EXPECT_TRUE(TypeInto(editor->lineEdit(), QStringLiteral("0.3")));
    EXPECT_EQ(editor->lineEdit()->text(), QStringLiteral("0.3"));
    QTest::keyClick(editor->lineEdit(), Qt::Key_Escape);
    PumpEvents();

    // A digit on the grid itself is the wizard's.
    grid->setFocus(Qt::MouseFocusReason);
    PumpEvents();
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_TRUE(WaitUntil([] { return WizardShown(); }, 5000));
}

}  // namespace
