// The price buttons on a host with real mouse input: when a click or a
// double click is reported, the frame each state paints, the disabled look,
// and where the split text lands.
#include "tests/src/chart/intraday/side_panel_test_fixture.h"

#include "chart/intraday/depth_panel_wnd.h"
#include "chart/intraday/price_buttons.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"

#include <optional>
#include <string>

using namespace side_panel_test;

namespace {

// Both kinds of report go into one log, so a comparison checks their order and count as well as
// the id each carries.
struct Recorder : CPriceButtonExEventHandler {
    void OnPriceButtonClicked(int id) override { log.push_back("click " + std::to_string(id)); }
    void OnPriceButtonDblClk(int id) override { log.push_back("dbl " + std::to_string(id)); }
    std::vector<std::string> log;
};

// Steps of a pointer sequence. The row lists them in order, and each starts from the state the one
// before left.
enum class Act { MoveIn, MoveOut, Press, PressedMoveOut, Release, ReleaseOut, DoubleClick };

const paint::Rect kButton(20, 20, 74, 40);
// kIn lies within kButton (x 20 to 74, y 20 to 40). kOut is right of the button but still inside
// the 300 by 100 host.
const QPoint kIn(40, 30), kOut(200, 30);

// Events go to the host widget, not to the button, so the host's own routing of hover, press and
// release is tested too.
void Do(QWidget* host, Act act)
{
    switch (act) {
    case Act::MoveIn:
        Send(host, QEvent::MouseMove, kIn);
        break;
    case Act::MoveOut:
        Send(host, QEvent::MouseMove, kOut);
        break;
    case Act::Press:
        Send(host, QEvent::MouseButtonPress, kIn, Qt::LeftButton);
        break;
    case Act::PressedMoveOut:
        // The left button is passed with this move, which sets a drag off the button apart from
        // the plain MoveOut.
        Send(host, QEvent::MouseMove, kOut, Qt::LeftButton);
        break;
    case Act::Release:
        Send(host, QEvent::MouseButtonRelease, kIn);
        break;
    case Act::ReleaseOut:
        Send(host, QEvent::MouseButtonRelease, kOut);
        break;
    case Act::DoubleClick:  // the second press of a double click, then its release
        Send(host, QEvent::MouseButtonDblClick, kIn, Qt::LeftButton);
        Send(host, QEvent::MouseButtonRelease, kIn);
        break;
    }
}

// One pointer sequence with what it must leave behind: the reports of either button class and the
// frame, which is the same for both.
struct PointerCase {
    const char* name;
    std::vector<Act> acts;
    std::vector<std::string> plainLog;  // CPriceButton
    std::vector<std::string> exLog;     // CPriceButtonEx, enabled or not
    int frame;                          // the bitmap frame shown afterwards
};

const std::vector<PointerCase>& PointerCases()
{
    using A = Act;
    // Frame 0 is idle, 1 hovered and 2 pressed. A press alone reports nothing, and a release off
    // the button drops the click. In the double click row the second release adds no second click:
    // the plain button logs one "click 7", the extended one adds only "dbl 7".
    static const std::vector<PointerCase> cases = {
        {"click", {A::MoveIn, A::Press, A::Release}, {"click 7"}, {"click 7"}, 1},
        {"held inside", {A::MoveIn, A::Press}, {}, {}, 2},
        {"held, moved off", {A::MoveIn, A::Press, A::PressedMoveOut}, {}, {}, 0},
        {"released off", {A::MoveIn, A::Press, A::PressedMoveOut, A::ReleaseOut}, {}, {}, 0},
        {"double click", {A::MoveIn, A::Press, A::Release, A::DoubleClick}, {"click 7"}, {"click 7", "dbl 7"}, 1},
        {"hover only", {A::MoveIn}, {}, {}, 1},
        {"left", {A::MoveIn, A::MoveOut}, {}, {}, 0},
    };
    return cases;
}

// The first point of a bitmap frame whose colour differs between the three
// frames: where the painted frame shows.
std::optional<QPoint> DistinctPoint(const QImage& bitmap, int frameHeight)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            // The frames are stacked downwards, so the same point of the next frame is frameHeight
            // rows lower. The bitmap must have at least 3 * frameHeight rows.
            const QRgb a = bitmap.pixel(x, y), b = bitmap.pixel(x, y + frameHeight),
                       c = bitmap.pixel(x, y + 2 * frameHeight);
            // The point must be opaque in all three frames, or the background could show through
            // and change the painted colour. All three colours must differ in pairs, so that a
            // match names exactly one frame.
            if (qAlpha(a) == 255 && qAlpha(b) == 255 && qAlpha(c) == 255 && a != b && b != c && a != c)
                return QPoint(x, y);
        }
    return std::nullopt;
}

}  // namespace

// Each sequence runs on three button variants, and the reports, the frame number and the painted
// pixel are checked separately: a right number with the wrong picture still fails.
TEST_F(SidePanelTest, PriceButtonsReportClicksOnlyOnAReleaseOverThemAndShowTheirFrame)
{
    const QImage bitmap = paint::LoadBitmapResource(CPriceWnd::kDarkBitmap, paint::kKeyMagenta);
    // Three frames of 54 by 20, the size of kButton, so a painted pixel can be compared with the
    // bitmap's without scaling.
    ASSERT_EQ(bitmap.size(), QSize(54, 60));
    const std::optional<QPoint> probe = DistinctPoint(bitmap, 20);
    ASSERT_TRUE(probe) << "the three frames look alike";
    for (const PointerCase& c : PointerCases()) {
        for (int variant = 0; variant < 3; ++variant) {  // plain, extended, extended disabled
            // A new host and button for each run, so no hover or press state carries over from the
            // run before.
            m_host.reset();
            m_panes.clear();
            m_host = std::make_unique<CVirtualScreen>();
            m_host->resize(300, 100);
            m_host->CreateLayer(0);
            Recorder recorder;
            int frame = -1;
            if (variant == 0) {
                CPriceButton& b = Add<CPriceButton>(kButton);
                b.m_nId = 7;
                b.m_pHandler = &recorder;
                b.SetBitmap(CPriceWnd::kDarkBitmap);
                Settle();
                for (Act a : c.acts)
                    Do(m_host.get(), a);
                frame = b.Frame();
            } else {
                CPriceButtonEx& b = Add<CPriceButtonEx>(kButton);
                b.m_nId = 7;
                b.m_pHandler = &recorder;
                // The disabled variant is held to the same log and frames as the enabled one: here
                // m_bEnabled changes neither.
                b.m_bEnabled = variant == 1;
                b.m_strTip = QStringLiteral("tip");
                b.SetBitmap(CPriceWnd::kDarkBitmap);  // three frames, here not stretched
                Settle();
                for (Act a : c.acts)
                    Do(m_host.get(), a);
                frame = b.Frame();
                // The expected tip follows the button's hover flag at the end of the sequence, so
                // a tip that outlives the hover fails.
                EXPECT_EQ(m_host->TipText(), b.m_bHover ? QStringLiteral("tip") : QString()) << c.name;
            }
            const std::string what = std::string(c.name) + " variant " + std::to_string(variant);
            EXPECT_EQ(recorder.log, variant == 0 ? c.plainLog : c.exLog) << what;
            EXPECT_EQ(frame, c.frame) << what;
            const QImage picture = Picture();
            // The probe is a point of frame 0, so frame f has it 20 * f rows lower: for frame 2
            // the painted pixel must equal the bitmap's at y + 40.
            EXPECT_EQ(picture.pixel(kButton.left + probe->x(), kButton.top + probe->y()),
                      bitmap.pixel(probe->x(), probe->y() + 20 * c.frame))
                << what;
        }
    }
}

TEST_F(SidePanelTest, ExtendedButtonImageFramesAndDisabledLook)
{
    // A strip of three frames: red, green, blue; the text in a bold font.
    QImage strip(54, 60, QImage::Format_ARGB32_Premultiplied);
    // Opaque colours keep their values in the premultiplied format, so the painted pixels can be
    // compared exactly.
    const QRgb frames[3] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 54; ++x)
                strip.setPixel(x, f * 20 + y, frames[f]);
    struct Case {
        int frameCount;
        bool enabled;
        std::vector<Act> acts;
        // With three frames these are idle, hovered and disabled; a press keeps frame 1, unlike
        // the bitmap buttons above. With two they are enabled and disabled.
        int shownFrame;
    } cases[] = {
        {3, true, {}, 0},
        {3, true, {Act::MoveIn}, 1},
        {3, true, {Act::MoveIn, Act::Press}, 1},
        {3, false, {Act::MoveIn}, 2},
        {2, true, {Act::MoveIn}, 0},  // two frames: hovered and pressed look idle
        {2, true, {Act::MoveIn, Act::Press}, 0},
        {2, false, {}, 1},
    };
    for (const Case& c : cases) {
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(300, 100);
        m_host->CreateLayer(0);
        CPriceButtonEx& b = Add<CPriceButtonEx>(kButton);
        b.m_image = strip;
        // The strip stays 60 rows high for a count of 2. Its second frame is green whether it
        // starts at row 20 or at 60 / 2 = 30, as the green band covers rows 20 to 39.
        b.m_nFrameCount = c.frameCount;
        b.m_bEnabled = c.enabled;
        b.m_strText = QStringLiteral("WW");
        b.m_textFont = paint::MakeFont(QStringLiteral("Arial"), 18, 700);
        b.m_crText = RGB(255, 255, 0);
        Settle();
        for (Act a : c.acts)
            Do(m_host.get(), a);
        const QImage picture = Picture();
        const std::string what = std::to_string(c.frameCount) + (c.enabled ? " enabled " : " disabled ") +
                                 std::to_string(c.acts.size());
        // Read one pixel in from the corner, away from the text. Each frame has a single colour,
        // so one pixel tells which is shown.
        EXPECT_EQ(picture.pixel(kButton.left + 1, kButton.top + 1), frames[c.shownFrame]) << what;
        const QRect text = kButton.ToQRect();
        EXPECT_EQ(AreaHasColour(picture, text, CPriceButtonEx::kDisabledText), !c.enabled) << what;
        // Yellow is no frame colour, so finding it means the text was drawn in m_crText. A
        // disabled button must not use it.
        EXPECT_EQ(AreaHasColour(picture, text, RGB(255, 255, 0)), c.enabled) << what;
    }
}

TEST_F(SidePanelTest, SplitTextLaysOutLabelAndPriceAndAMissingPriceCentred)
{
    constexpr int kW = 200, kH = 48;
    struct Case {
        const char* text;
        bool split;
        int layout;
        // Ranges, not exact positions, because the glyphs' own side margins move the ink a little
        // from where the text is placed.
        int minLeft, maxLeft, minRight, maxRight;  // of the ink, in button pixels
    } cases[] = {
        {"S 2034.50", true, 0, 5, 9, kW - 14, kW - 10},     // label at 5, price ending at width - 10
        {"B 2034.50", true, 1, 5, 9, kW - 9, kW - 5},       // price at 5, label ending at width - 5
        {"S ---", true, 0, 70, 95, 105, 130},               // missing price: the whole text centred
        {"0.01", false, 0, 70, 95, 105, 130},
    };
    for (const Case& c : cases) {
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(300, 100);
        m_host->CreateLayer(0);
        CPriceButtonEx& b = Add<CPriceButtonEx>(paint::Rect(10, 10, 10 + kW, 10 + kH));
        b.m_strText = QString::fromLatin1(c.text);
        b.m_bSplit = c.split;
        b.m_nSplitLayout = c.layout;
        b.m_textFont = paint::MakeFont(QStringLiteral("Arial"), 16, 400);
        const QImage picture = Picture();
        // The button's top left pixel serves as the background colour. The shift by -10 turns host
        // positions into button pixels.
        const QRect ink = InkBoxOver(picture, QRect(10, 10, kW, kH), picture.pixel(10, 10)).translated(-10, -10);
        ASSERT_FALSE(ink.isEmpty()) << c.text;
        EXPECT_GE(ink.left(), c.minLeft) << c.text;
        EXPECT_LE(ink.left(), c.maxLeft) << c.text;
        // QRect::right() is the last column inside, so 1 is added to get the end: ink whose last
        // column is 189 ends at 190, the upper bound of the first row.
        EXPECT_GE(ink.right() + 1, c.minRight) << c.text;
        EXPECT_LE(ink.right() + 1, c.maxRight) << c.text;
        if (!c.split || QString::fromLatin1(c.text).contains(QStringLiteral("---"))) {
            // For centred ink the left edge and the end add up to the width, as 80 + 120 = 200. A
            // difference of 3 in the sum is 1.5 pixels off centre, much tighter than the ranges
            // above.
            EXPECT_LE(std::abs((ink.left() + ink.right() + 1) - kW), 3) << c.text << " centred";
        }
    }
}
