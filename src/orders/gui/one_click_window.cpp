#include "orders/gui/one_click_window.h"
#include "orders/core/order_texts.h"

#include "orders/core/order_inputs_file.h"
#include "orders/core/order_submission.h"
#include "orders/gui/order_window_parts.h"
#include "orders/gui/timeout_notice.h"
#include "orders/gui/trade_result_sound.h"

#include "app/color/color_manager.h"
#include "app/common/common_helpers.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/gateway/comm_tools.h"
#include "platform/locale_numbers.h"
#include "platform/paint/images.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/store/trade_data.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/log_font.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace {

// Texts of this window; the caption and the buy and sell words used to be
// cut from longer texts.
enum : int {
    kTextCaption = 86040, kTextBuy = 86041, kTextSell = 86042, kTextButton = 7437, kTextFillTitle = 46198,
    kTextPositionNo = 23537, kTextRefusalTitle = 23543, kTextTimeoutTitle = 7748,
};
constexpr int kDoubleClickMode = 2;  // the trade settings' quick-trade mode
constexpr COLORREF kSeparatorColour = 0x333333;
constexpr int kLongRefusal = 15;  // characters: the text starts further left

using order_window_parts::Text;

}  // namespace

// What the window paints: the background, the close box and the page.
class OneClickWindowPainter {
public:
    OneClickWindowPainter(CDlgFlashTradeShow& w, paint::Dc& dc)
        : w_(w), dc_(dc), W_(w.width()), X_(w.width() / 3 - 25), text_(w.TextColour())
    {
    }

    void Paint()
    {
        dc_.FillSolidRect(paint::Rect(0, 0, W_, w_.height()), GetColorManager()->GetColor(CLR_ONECLICK_BACK));
        const TradeDialogResources& res = GetTradeDialogResources();
        const int image = w_.m_nHotItem != 0 ? 0 : (w_.m_bPressed ? 2 : 1);
        res.closeImages.Draw(&dc_, image, w_.CloseRect().left, w_.CloseRect().top);
        dc_.SetBkMode(paint::TRANSPARENT);
        switch (w_.CurrentPage()) {
        case CDlgFlashTradeShow::Page::Waiting:
            PaintWaiting();
            break;
        case CDlgFlashTradeShow::Page::Fill:
            PaintFill();
            break;
        case CDlgFlashTradeShow::Page::Refusal:
            PaintRefusal();
            break;
        case CDlgFlashTradeShow::Page::Timeout:
            PaintTimeout();
            break;
        }
    }

private:
    const QFont& TitleFont() const
    {
        const TradeDialogResources& res = GetTradeDialogResources();
        return res.loaded ? res.captionFont : w_.Font(CDlgFlashTradeShow::kBoldFont);
    }
    const QFont& MessageFont() const
    {
        const TradeDialogResources& res = GetTradeDialogResources();
        return res.loaded ? res.textFont : w_.Font(CDlgFlashTradeShow::kNormalFont);
    }

    // Titles centred in their band; rows from their top, clear of the
    // separator 10 pixels above the row's bottom.
    void DrawTextInRect(const QString& text, int l, int t, int r, int b, const QFont& font, bool centred = true)
    {
        const QFont previous = dc_.SelectFont(font);
        dc_.SetTextColor(text_);
        dc_.DrawText(text, paint::Rect(l, t, r, b),
                     paint::DT_LEFT | (centred ? paint::DT_VCENTER : paint::DT_TOP) | paint::DT_SINGLELINE |
                         paint::DT_NOCLIP | paint::DT_NOPREFIX);
        dc_.SelectFont(previous);
    }
    void Row(const QString& text, int top)
    {
        DrawTextInRect(text, X_, top, W_, top + 30, w_.Font(CDlgFlashTradeShow::kNormalFont), false);
    }
    void Separator(int y)
    {
        dc_.SelectPen({paint::PenStyle::Solid, 1, kSeparatorColour});
        dc_.MoveTo(80, y);
        dc_.LineTo(W_ - 80, y);
    }
    void Icon(const QImage& image, int x, int y)
    {
        if (!image.isNull())
            dc_.DrawImage(x, y, image);
    }
    void Title(int id)
    {
        DrawTextInRect(Text(id), X_ + 60, 25, X_ + 150, 55, TitleFont());
    }

    void PaintWaiting()
    {
        const QMR7_DATA_ORDER& o = w_.ShownOrder();
        CTradeData& store = *w_.services_.store;
        const std::string code = w_.ProductCode(o.symbol).toStdString();
        Icon(w_.orderIcon_, X_ + 15, 20);
        const bool doubleClick = store.Settings().tradeMode == kDoubleClickMode;
        DrawTextInRect(Text(doubleClick ? kTextDoubleClickMode : kTextOneClickMode), X_ + 60, 25, X_ + 150,
                       55, TitleFont());
        Separator(80);
        const QString name = store.GetProductShowNameByLang(GetConfig()->m_nNameDisplay, code);
        Row(w_.OrderLine(o.dir, o.volume, name, o.price, w_.Digits()), 90);
        Separator(110);
    }

    void PaintFill()
    {
        const OrderResultFields& f = w_.ResultFields();
        Icon(w_.orderIcon_, X_ + 15, 20);
        Title(kTextFillTitle);
        if (const int64_t time = w_.FillTime(); time > 0)  // unknown: no time rather than 1970
            Row(FormatDisplayTime(time), 60);
        Separator(80);
        Row(w_.OrderLine(f.direction, f.lots, f.productName, f.price, f.digits), 90);
        Separator(110);
        Row(Text(kTextPositionNo) + f.number, 120);
        Separator(140);
    }

    void PaintRefusal()
    {
        Icon(w_.refusalIcon_, X_, 40);
        DrawTextInRect(Text(kTextRefusalTitle), X_ + 45, 45, X_ + 135, 75, w_.Font(CDlgFlashTradeShow::kBoldFont));
        // The dealer's text is drawn as plain wrapped text, never as markup.
        const QString message = FormatTradeError(w_.Cycle().resultCode());
        const QFont previous = dc_.SelectFont(MessageFont());
        dc_.SetTextColor(text_);
        const int left = message.size() > kLongRefusal ? X_ - 45 : X_;
        DrawWrappedText(&dc_, message, paint::Rect(left, 80, W_ - 10, 140));
        dc_.SelectFont(previous);
    }

    void PaintTimeout()
    {
        Icon(w_.timeoutIcon_, X_ + 15, 20);
        DrawTextInRect(Text(kTextTimeoutTitle), X_ + 60, 25, X_ + 150, 55, w_.Font(CDlgFlashTradeShow::kBoldFont));
        DrawTimeoutNotice(dc_, QPoint(X_ - 25, 60), {}, w_.Font(CDlgFlashTradeShow::kNormalFont));
    }

    CDlgFlashTradeShow& w_;
    paint::Dc& dc_;
    const int W_, X_;
    const COLORREF text_;
};

CDlgFlashTradeShow::CDlgFlashTradeShow(OrderDialogServices services, QWidget* parent)
    : platform::MessageWindow<IBaseSkinDialog>(kTemplateId, parent), services_(std::move(services))
{
    UseRunningModuleDefaults(services_.sender, services_.module, services_.store);
    cycle_ = std::make_unique<TradeRequestCycle>(OneClickCycleOptions(), *this, *services_.module, *services_.sender,
                                                 *services_.store, services_.timings);
    // Logged when it leaves, with the id it leaves with.
    cycle_->SetRegisteredHook(WriteOrderRequestLog);
    CCommTools::ZeroStruct(shown_);

    const QString face = QStringLiteral("宋体");
    const struct {
        int height, weight;
    } specs[4] = {{14, 400}, {12, 400}, {14, 700}, {12, 400}};
    for (size_t i = 0; i < fonts_.size(); ++i)
        fonts_[i] = FontFromLogFont(MakeLogFont(face, specs[i].height, specs[i].weight));
    orderIcon_ = paint::LoadPngResource(503);
    refusalIcon_ = paint::LoadPngResource(501);
    timeoutIcon_ = paint::LoadPngResource(499);

    button_ = new CPngButtonEx(this);
    button_->Create(Text(kTextButton), QRect(), this, kButtonId, kMsgButton);
    button_->setObjectName(QString::number(kButtonId));
    button_->m_pFont = &fonts_[kNormalFont];
    resize(kClientWidth, kClientHeight);
    ReloadTexts();
    UpdateSkin();
}

CDlgFlashTradeShow::~CDlgFlashTradeShow() = default;

QString CDlgFlashTradeShow::ProductCode(const QString& symbol) const
{
    return GetNameAfterSlash(QString::fromStdString(services_.store->MapCodeAlias(symbol.toStdString())));
}

bool CDlgFlashTradeShow::ShowAndSend(const QMR7_DATA_ORDER* order)
{
    if (!order)
        return true;
    if (Waiting()) {
        // The waiting order goes on; its window comes to the front where it is.
        BringToTop();
        return false;
    }
    shown_ = *order;
    result_ = OrderResultFields();
    digits_ = services_.store->GetProductDigits(ProductCode(order->symbol).toStdString());
    TradeRequest request;
    request.kind = kRequestOneClickOrder;
    request.order = *order;
    request.order.requestId = 0;  // taken when it is sent
    return cycle_->Start(request);
}

void CDlgFlashTradeShow::OnTradeResult(const QMR7_CHICANG_INDENT* row, int result)
{
    if (cycle_->state() == kCycleIdle)
        return;
    if (result == 0 && row) {
        result_ = MarketFillFields(*services_.store, *row);
        RememberInputs();
    }
    cycle_->OnResult(kRequestOneClickOrder, result);
}

int64_t CDlgFlashTradeShow::FillTime() const
{
    if (result_.time > 0 || result_.number.isEmpty())
        return result_.time;
    _st_Data2_Pos position;
    return services_.store->GetPosition(result_.number, &position) ? position.time : 0;
}

void CDlgFlashTradeShow::RememberInputs()
{
    WriteOneClickInputs(ProductCode(shown_.symbol), shown_.volume, shown_.range);
}

CDlgFlashTradeShow::Page CDlgFlashTradeShow::CurrentPage() const
{
    if (cycle_->state() != kCycleResult)
        return Page::Waiting;
    if (cycle_->success())
        return Page::Fill;
    return cycle_->resultCode() == kResultTimeout ? Page::Timeout : Page::Refusal;
}

QString CDlgFlashTradeShow::OrderLine(uint8_t direction, double lots, const QString& name, double price,
                                      int digits) const
{
    return Text(direction == 1 ? kTextBuy : kTextSell) +
           QStringLiteral(" %1 %2 ").arg(QString::fromStdString(platform::FormatFixed(lots, 2)), Text(kTextLotsUnit)) + name +
           QStringLiteral(" @") + QString::fromStdString(platform::FormatFixed(price, digits));
}

COLORREF CDlgFlashTradeShow::TextColour() const
{
    // Entry 114 is white on both skins: on the light skin's white page the
    // order dialog's text colour keeps the texts readable.
    const COLORREF text = GetColorManager()->GetColor(CLR_ONECLICK_TEXT);
    return text == GetColorManager()->GetColor(CLR_ONECLICK_BACK) ? GetColorManager()->GetColor(CLR_ORDER_TEXT)
                                                                   : text;
}

void CDlgFlashTradeShow::LayoutForState(int state)
{
    if (state == kCycleSubmitting) {
        resize(kClientWidth, kClientHeight);
        SetButtonText(Text(kTextSubmitting));
        update();
        ShowCentred();
    } else if (state == kCycleResult) {
        ShowResultPage();
    } else {
        update();
    }
}

void CDlgFlashTradeShow::ShowResultPage()
{
    if (cycle_->resultCode() == kResultTimeout)
        resize(kClientWidth, kTimeoutHeight);
    else
        resize(kClientWidth, kClientHeight);  // a late answer replaces the notice
    SetButtonText(Text(kTextButton));
    ShowCentred();
    update();
    PlayTradeResultSound("deal_build.wav", 0);
    for (QMR7_DATA_ORDER* slot : {&cycle_->acknowledgement(), &shown_}) {
        slot->id = 0;
        slot->pos = 0;
    }
}

void CDlgFlashTradeShow::UpdateActionButtons()
{
    if (!Waiting())
        SetButtonText(Text(kTextButton));
}

void CDlgFlashTradeShow::SetStatusText(const QString& text)
{
    // The frames run on the action button while the order waits.
    if (Waiting())
        SetButtonText(text);
}

void CDlgFlashTradeShow::SetButtonText(const QString& text)
{
    button_->setWindowTitle(text);
    button_->update();
}

void CDlgFlashTradeShow::ShowCentred()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    BringToTop();
}

void CDlgFlashTradeShow::BringToTop()
{
    show();
    raise();
    activateWindow();
}

platform::LRESULT CDlgFlashTradeShow::OnButton()
{
    if (!Waiting())
        hide();
    return 1;
}

void CDlgFlashTradeShow::ReloadTexts()
{
    setWindowTitle(Text(kTextCaption));
    SetButtonText(Waiting() ? button_->windowTitle() : Text(kTextButton));
    update();
}

void CDlgFlashTradeShow::UpdateSkin()
{
    const bool light = GetColorManager()->m_nSkin == 1;
    button_->m_image.SetImage(light ? 640 : 645, 3, 1);
    button_->m_crText = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
    button_->m_crBack = GetColorManager()->GetColor(CLR_ONECLICK_BACK);
    button_->update();
    update();
}

void CDlgFlashTradeShow::PlaceButton()
{
    button_->setGeometry((width() - kButtonWidth) / 2, height() - kButtonBottomGap, kButtonWidth, kButtonHeight);
}

platform::LRESULT CDlgFlashTradeShow::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kMsgButton)
        return OnButton();
    return 0;
}

void CDlgFlashTradeShow::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, paint::Rect(0, 0, width(), height()));
    OneClickWindowPainter(*this, mem).Paint();
}

void CDlgFlashTradeShow::resizeEvent(QResizeEvent* event)
{
    IBaseSkinDialog::resizeEvent(event);
    PlaceButton();
}

void CDlgFlashTradeShow::keyPressEvent(QKeyEvent* event)
{
    // Enter, like Esc, only hides: the order goes on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        hide();
        return;
    }
    IBaseSkinDialog::keyPressEvent(event);
}
