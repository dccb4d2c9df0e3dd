// The font-and-colour dialog: records in and out (sizes, weights, effects,
// charset, unknown faces) and the colour swatch.
#include "dialogs/indicator/font_colour_dialog.h"

#include "platform/colorref_qcolor.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"
#include "ui/controls/log_font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstring>

namespace dialogs_test {
namespace {

// A font record goes into the dialog, is shown by its widgets, and is built again by Font(), while
// Colour() returns the colour separately. The first two tests need no visible window, since they
// compare widget states and records; the last one shows the dialog and searches the rendered
// sample for exact colours. What comes out is normalised: the height is a negative pixel size, and
// the weight is one of the values the bold box can stand for. Fields without a widget must pass
// through unchanged.
TEST(FontColourDialogTest, RecordsComeBackInPixelsAndThreeWeights)
{
    struct Case {
        const char16_t* face;
        int32_t height, weight;
        uint8_t italic, underline, strikeOut, charSet;
        int shownPixels;
        bool shownBold;
        int32_t outHeight, outWeight;
    };
    // Either sign of height gives its size in pixels, 0 shows as 12, and the result is held
    // between 6 and 72: -100 becomes -72 and -3 becomes -6. Weights 600 and 900 tick bold and
    // return as 700; unticked, 300 survives and 0 becomes 400.
    const Case cases[] = {
        {u"宋体", -16, 400, 0, 0, 0, 134, 16, false, -16, 400},
        {u"黑体", -20, 700, 1, 1, 1, 136, 20, true, -20, 700},
        {u"Arial", 14, 600, 0, 1, 0, 0, 14, true, -14, 700},  // a cell height, semibold
        {u"Tahoma", -12, 300, 1, 0, 1, 1, 12, false, -12, 300},
        {u"Courier New", 0, 0, 0, 0, 0, 0, 12, false, -12, 400},
        {u"Foo Sans", -100, 400, 0, 0, 0, 134, 72, false, -72, 400},  // unknown face, size clamped
        {u"宋体", -3, 900, 0, 0, 0, 134, 6, true, -6, 700},
    };
    for (const Case& c : cases) {
        const QString face = QString::fromUtf16(c.face);
        SCOPED_TRACE(testing::Message() << face.toStdString() << " " << c.height << " " << c.weight);
        LogFontRecord in = MakeLogFont(face, c.height, c.weight, c.charSet);
        in.lfItalic = c.italic;
        in.lfUnderline = c.underline;
        in.lfStrikeOut = c.strikeOut;
        const FontAndColourDialog dialog(in, 0x123456);
        // A face that is not installed must still be shown by name, or merely opening and
        // accepting the dialog would replace it.
        EXPECT_EQ(dialog.m_pFace->currentText(), face);
        EXPECT_EQ(dialog.m_pSize->value(), c.shownPixels);
        EXPECT_EQ(dialog.m_pBold->isChecked(), c.shownBold);
        EXPECT_EQ(dialog.m_pItalic->isChecked(), c.italic != 0);
        EXPECT_EQ(dialog.m_pUnderline->isChecked(), c.underline != 0);
        EXPECT_EQ(dialog.m_pStrikeOut->isChecked(), c.strikeOut != 0);
        const LogFontRecord out = dialog.Font();
        EXPECT_EQ(LogFontFace(out), face);
        EXPECT_EQ(out.lfHeight, c.outHeight);
        EXPECT_EQ(out.lfWeight, c.outWeight);
        EXPECT_EQ(out.lfItalic, c.italic);
        EXPECT_EQ(out.lfUnderline, c.underline);
        EXPECT_EQ(out.lfStrikeOut, c.strikeOut);
        EXPECT_EQ(out.lfCharSet, c.charSet);
        EXPECT_EQ(out.lfQuality, in.lfQuality);
        EXPECT_EQ(out.lfPitchAndFamily, in.lfPitchAndFamily);
        EXPECT_EQ(dialog.Colour(), 0x123456u);
    }
}

TEST(FontColourDialogTest, ChoicesReachTheRecordAndAShorterFaceLeavesNoTail)
{
    FontAndColourDialog dialog(MakeLogFont(QStringLiteral("Times New Roman"), -12, 400, 134), 0);
    dialog.m_pFace->setCurrentText(QStringLiteral("黑体"));
    dialog.m_pSize->setValue(30);
    dialog.m_pBold->setChecked(true);
    dialog.m_pStrikeOut->setChecked(true);
    const LogFontRecord out = dialog.Font();
    EXPECT_EQ(LogFontFace(out), QStringLiteral("黑体"));
    // The new face fills two units of the 32, so the other 30 must be zero. Without clearing, "mes
    // New Roman" would remain behind it, which a comparison of names alone can miss.
    EXPECT_EQ(std::memcmp(out.lfFaceName + 2, std::u16string(30, u'\0').data(), 30 * sizeof(char16_t)), 0);
    EXPECT_EQ(out.lfHeight, -30);
    EXPECT_EQ(out.lfWeight, 700);
    EXPECT_EQ(out.lfStrikeOut, 1);
    EXPECT_EQ(out.lfCharSet, 134);
}

TEST(FontColourDialogTest, SwatchTakesThePickedColourAndCancelKeepsIt)
{
    LanguageScope texts(2);  // the sample text
    ScriptedCommonDialogs pickers;
    // The large bold face matters to the pixel search: blended edge pixels do not match the colour
    // exactly, so the strokes must be thick enough to hold fully covered ones.
    FontAndColourDialog dialog(MakeLogFont(QStringLiteral("黑体"), -28, 700, 134), 0x0000FF);
    dialog.show();
    // Grabs the sample anew at each call, so it reports the colour drawn at that moment.
    const auto sampleHas = [&](COLORREF colour) {
        const QImage image = dialog.m_pSample->grab().toImage();
        const QRgb wanted = platform::ToQColor(colour).rgb();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == wanted)
                    return true;
        return false;
    };
    // Proves that the search finds the starting colour, without which its absence at the end would
    // mean nothing.
    EXPECT_TRUE(sampleHas(0x0000FF));
    pickers.ok = false;
    pickers.colourAnswer = 0x00AA00;
    Click(dialog.m_pSwatch);
    EXPECT_EQ(pickers.colourAsked, 1);
    EXPECT_EQ(dialog.Colour(), 0x0000FFu);
    pickers.ok = true;
    Click(dialog.m_pSwatch);
    EXPECT_EQ(dialog.Colour(), 0x00AA00u);
    EXPECT_TRUE(sampleHas(0x00AA00));
    EXPECT_FALSE(sampleHas(0x0000FF));
}

}  // namespace
}  // namespace dialogs_test
