// The real text and properties dialogs as the drawing managers run them
// (modal), driven through their controls, with scripted font and colour
// choices: what the trader picks lands in the object and its file.
#include "tests/src/chart/draw/draw_manager_fixture.h"

#include "dialogs/indicator/draw_object_dialog_service.h"
#include "dialogs/indicator/drawline_property_dialog.h"
#include "dialogs/indicator/input_text_dialog.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/log_font.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace draw_manager_test {
namespace {

using dialogs_test::Click;
using dialogs_test::WhenModal;

// Runs the text and properties dialogs from the drawing managers and checks the resulting object
// both in memory and in the pane's file. The fixture registers the dialog service after the base
// set-up and withdraws it before the base tear-down. Each test schedules its clicks with WhenModal
// first, then makes the manager call that blocks until the dialog closes. Font and colour
// questions are answered by the scripted pickers, and the time zone is pinned while object times
// are written and read back.
class DrawObjectDialogsThroughManagersTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        RegisterDrawObjectDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        // The registered service is a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        RegisterDrawObjectDialogs(nullptr);
        DrawManagerTest::TearDown();
    }

    IndicatorDrawObjectDialogs m_dialogs;
    dialogs_test::ScriptedCommonDialogs m_pickers;
    dialogs_test::TimeZoneScope m_zone{"Asia/Shanghai"};
};

TEST_F(DrawObjectDialogsThroughManagersTest, TextToolPlacesTheTypedTextInTheChosenFontAndColour)
{
    Open(kChartKLine);
    m_pickers.fontAnswer = MakeLogFont(QStringLiteral("黑体"), -22, 700, 134);
    m_pickers.fontAnswer.lfUnderline = 1;
    // A COLORREF holds red in its low byte: 0x00A5FF is red 255, green 165, blue 0.
    m_pickers.colourAnswer = 0x00A5FF;
    GetChartDrawState().currentTool[int(kChartKLine)] = ToolText;
    // The press with the text tool chosen comes before InputText, which then opens the dialog for
    // the new text.
    ASSERT_TRUE(Press({400, 150}));
    bool ran = false;
    WhenModal<CInputText>(
        [](CInputText* dialog) {
            dialog->m_pEdit->setText(QStringLiteral("支撑 support"));
            // The scripted font picker hands back font and colour together, so this one click also
            // sets the colour checked at the end.
            Click(dialog->m_pFont);
            Click(dialog->m_pOk);
        },
        &ran);
    M().InputText();
    ASSERT_TRUE(ran);
    EXPECT_EQ(m_pickers.fontAsked, 1);
    ASSERT_EQ(M().Items().size(), 1u);
    const std::vector<DrawLineItem> saved = ReadDrawLineFile(PaneFile(), m_kind, 0);
    ASSERT_EQ(saved.size(), 1u);
    // The same checks run on the object in memory and on the one read back from the file, so a
    // value that is set but not saved fails here.
    for (const DrawLineItem& item : {M().Items().front(), saved.front()}) {
        EXPECT_EQ(item.tool, ToolText);
        EXPECT_EQ(item.text, QStringLiteral("支撑 support"));
        EXPECT_EQ(LogFontFace(item.font), QStringLiteral("黑体"));
        EXPECT_EQ(item.font.lfHeight, -22);
        EXPECT_EQ(item.font.lfWeight, 700);
        EXPECT_EQ(item.font.lfUnderline, 1);
    }
    EXPECT_EQ(M().Items().front().colour1, 0x00A5FFu);
    EXPECT_EQ(Tool(), ToolNone);
}

TEST_F(DrawObjectDialogsThroughManagersTest, PropertiesMoveTheBeginPriceAndRewriteTheFile)
{
    Open(kChartTimeSharing);
    Seed(ToolSegment, {300, 100}, {500, 200});
    // A copy, not a reference: the edit changes the item itself, and the old values are needed for
    // comparison.
    const DrawLineItem before = M().Items().front();
    // (400, 150) is the midpoint of the segment from (300, 100) to (500, 200), so the pointer
    // rests on the line and the object is hovered when its properties are asked for.
    Move({400, 150});
    ASSERT_TRUE(M().m_bHovered);
    bool ran = false;
    QString shownPrice;
    WhenModal<CDlgDrawlineProprety>(
        [&shownPrice](CDlgDrawlineProprety* dialog) {
            shownPrice = dialog->m_pBeginPrice->text();
            dialog->m_pBeginPrice->setText(QStringLiteral("abc"));
            Click(&dialog->m_ok);  // refused: still open
            dialog->m_pBeginPrice->setText(QStringLiteral("123.5"));
            Click(&dialog->m_ok);
        },
        &ran);
    M().EditProperties();
    ASSERT_TRUE(ran);
    // The box must show the price with enough digits to come within 1e-6 of the stored value.
    EXPECT_NEAR(shownPrice.toDouble(), double(before.beginPrice), 1e-6);
    const DrawLineItem& after = M().Items().front();
    EXPECT_FLOAT_EQ(after.beginPrice, 123.5f);
    // Only the begin price was typed over, so both times and the end price must come through the
    // dialog unchanged.
    EXPECT_EQ(after.beginTime, before.beginTime);
    EXPECT_EQ(after.endTime, before.endTime);
    EXPECT_FLOAT_EQ(after.endPrice, before.endPrice);
    const std::vector<DrawLineItem> saved = ReadDrawLineFile(PaneFile(), m_kind, 0);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FLOAT_EQ(saved.front().beginPrice, 123.5f);
    EXPECT_EQ(saved.front().beginTime, before.beginTime);
}

}  // namespace
}  // namespace draw_manager_test
