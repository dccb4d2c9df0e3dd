/*
 * Lets the user change a font record and a colour with a live sample. The constructor fills the
 * controls from the incoming record, then joins their change signals to Refresh, which rebuilds
 * the record through Font() and hands it with the colour to the sample view. The controls hold the
 * state of the font, while the colour lives in m_colour and changes when the colour picker is
 * accepted. The caller reads Font() and Colour() once the dialog has been accepted.
 */
#include "dialogs/indicator/font_colour_dialog.h"

#include "app/lang/lang_public.h"
#include "dialogs/indicator/common_dialogs.h"
#include "dialogs/indicator/plain_dialog_buttons.h"
#include "platform/colorref_qcolor.h"
#include "platform/text_codec.h"
#include "ui/controls/log_font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFontTextTitle = 50277, kFontTextOk = 4649, kFontTextCancel = 2062;
constexpr int kFontTextFace = 50291, kFontTextSize = 50292, kFontTextBold = 50293, kFontTextItalic = 50294;
constexpr int kFontTextUnderline = 50295, kFontTextStrikeOut = 50296, kFontTextColour = 50297, kFontTextSample = 50298;
constexpr int kFontBoldWeight = 700, kFontRegularWeight = 400, kFontLightWeight = 300;

// The faces the program paints with (the substitution table maps each to
// an installed family).
const char16_t* const kFontFaces[] = {
    u"宋体", u"新宋体", u"黑体", u"微软雅黑", u"楷体", u"仿宋", u"Arial", u"Tahoma", u"Times New Roman", u"Verdana",
    u"Courier New",
};

// The sign of lfHeight is dropped, so cell heights and character heights are treated alike. A
// height of -13 gives 13, 0 gives the default 12, and -100 is cut to 72 so that it fits the spin
// box.
int FontPixelsOf(const LogFontRecord& font)
{
    const int pixels = font.lfHeight == 0 ? 12 : std::abs(font.lfHeight);
    return std::clamp(pixels, FontAndColourDialog::kMinPixels, FontAndColourDialog::kMaxPixels);
}

}  // namespace

FontSampleView::FontSampleView(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(260, 84);
}

void FontSampleView::Set(const QFont& font, COLORREF colour)
{
    m_font = font;
    m_colour = colour;
    update();
}

void FontSampleView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // A 72 pixel font is taller than the view can be at its minimum size; the clip keeps the text
    // off the frame drawn just before.
    painter.setClipRect(contentsRect());
    painter.setFont(m_font);
    painter.setPen(platform::ToQColor(m_colour));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, LoadLangString(kFontTextSample));
}

FontAndColourDialog::FontAndColourDialog(const LogFontRecord& font, COLORREF colour, QWidget* parent)
    : QDialog(parent), m_in(font), m_colour(colour)
{
    setObjectName(QStringLiteral("fontAndColour"));
    setModal(true);
    setWindowTitle(LoadLangString(kFontTextTitle));

    m_pFace = new QComboBox(this);
    m_pFace->setObjectName(QStringLiteral("face"));
    for (const char16_t* face : kFontFaces)
        m_pFace->addItem(QString::fromUtf16(face));
    // A face outside the list stays as it is; it paints through the
    // substitution table's fallback.
    const QString face = LogFontFace(font);
    // MatchFixedString ignores case, so a record with "arial" selects the listed "Arial" and
    // Font() then returns the listed spelling.
    int index = m_pFace->findText(face, Qt::MatchFixedString);
    if (index < 0) {
        m_pFace->insertItem(0, face);
        index = 0;
    }
    m_pFace->setCurrentIndex(index);

    m_pSize = new QSpinBox(this);
    m_pSize->setObjectName(QStringLiteral("size"));
    m_pSize->setRange(kMinPixels, kMaxPixels);
    m_pSize->setValue(FontPixelsOf(font));

    // The tick is set before the signal is connected. Otherwise a ticked box would call Refresh
    // while the swatch and the sample do not exist yet.
    auto check = [this](int text, const char* name, bool on) {
        auto* box = new QCheckBox(LoadLangString(text), this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, this, [this] { Refresh(); });
        return box;
    };
    // Weights from 600 up count as bold; a 600 that came in goes out as 700.
    m_pBold = check(kFontTextBold, "bold", font.lfWeight >= 600);
    m_pItalic = check(kFontTextItalic, "italic", font.lfItalic != 0);
    m_pUnderline = check(kFontTextUnderline, "underline", font.lfUnderline != 0);
    m_pStrikeOut = check(kFontTextStrikeOut, "strikeOut", font.lfStrikeOut != 0);

    m_pSwatch = new QPushButton(this);
    m_pSwatch->setObjectName(QStringLiteral("swatch"));
    // Keeps Enter from opening the colour picker when the focus is elsewhere in the dialog.
    m_pSwatch->setAutoDefault(false);
    m_pSwatch->setFixedSize(48, 22);
    m_pSample = new FontSampleView(this);
    const PlainDialogButtons okCancel =
        MakePlainDialogButtons(this, LoadLangString(kFontTextOk), LoadLangString(kFontTextCancel));
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(LoadLangString(kFontTextFace), this), 0, 0);
    grid->addWidget(m_pFace, 0, 1, 1, 2);
    grid->addWidget(new QLabel(LoadLangString(kFontTextSize), this), 1, 0);
    grid->addWidget(m_pSize, 1, 1);
    grid->addWidget(m_pBold, 2, 0);
    grid->addWidget(m_pItalic, 2, 1);
    grid->addWidget(m_pUnderline, 3, 0);
    grid->addWidget(m_pStrikeOut, 3, 1);
    grid->addWidget(new QLabel(LoadLangString(kFontTextColour), this), 4, 0);
    grid->addWidget(m_pSwatch, 4, 1, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_pSample);
    layout->addLayout(PlainButtonRow(okCancel));
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the starting values are in place, so the constructor needs the one explicit
    // Refresh at its end.
    connect(m_pFace, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(m_pSize, &QSpinBox::valueChanged, this, [this] { Refresh(); });
    connect(m_pSwatch, &QPushButton::clicked, this, [this] { OnSwatch(); });
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

LogFontRecord FontAndColourDialog::Font() const
{
    // Starting from the incoming record keeps the fields that have no control here.
    LogFontRecord out = m_in;
    out.lfHeight = -m_pSize->value();
    // Zero lets the system pick the width that suits the height; the old width would distort the
    // face at a new size.
    out.lfWidth = 0;
    // With bold off, 300 stays 300, while 0, 500 and 700 all become 400.
    if (m_pBold->isChecked())
        out.lfWeight = kFontBoldWeight;
    else
        out.lfWeight = m_in.lfWeight > 0 && m_in.lfWeight <= kFontLightWeight ? kFontLightWeight : kFontRegularWeight;
    out.lfItalic = m_pItalic->isChecked() ? 1 : 0;
    out.lfUnderline = m_pUnderline->isChecked() ? 1 : 0;
    out.lfStrikeOut = m_pStrikeOut->isChecked() ? 1 : 0;
    platform::QStringToUtf16Field(m_pFace->currentText(), out.lfFaceName, std::size(out.lfFaceName));
    return out;
}

void FontAndColourDialog::OnSwatch()
{
    // The picker works on a copy, so a cancelled choice leaves m_colour alone.
    COLORREF colour = m_colour;
    if (PickColour(this, colour)) {
        m_colour = colour;
        Refresh();
    }
}

void FontAndColourDialog::Refresh()
{
    // The margins turn the 48 by 22 button into a 36 by 12 patch of colour.
    QPixmap swatch(m_pSwatch->width() - 12, m_pSwatch->height() - 10);
    swatch.fill(platform::ToQColor(m_colour));
    m_pSwatch->setIcon(QIcon(swatch));
    m_pSwatch->setIconSize(swatch.size());
    m_pSample->Set(FontFromLogFont(Font()), m_colour);
}
