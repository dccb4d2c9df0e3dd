/*
 * Lets the user reorder the chart periods of the next-period cycle and switch each one on or off.
 * The list widget itself is the working copy: the constructor loads the configured order into its
 * items, with code and enabled flag in two item roles, the move buttons and the viewport's event
 * filter change those items, and OnOK writes Rows() back to the configuration. A delegate draws
 * the check frame from the enabled role, so a changed flag shows without further calls. The hint
 * above the list is painted by the dialog.
 */
#include "dialogs/indicator/period_order_dialog.h"

#include "app/hotkeys/hot_key_table.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

constexpr int kOrderTextCaption = 50262, kOrderTextHint = 50261, kOrderTextOk = 2061, kOrderTextCancel = 2062;
constexpr int kOrderTextMoveUp = 4037, kOrderTextMoveDown = 4038;
constexpr int kNextPeriodFunction = 34;
constexpr int kOrderCodeRole = Qt::UserRole, kOrderEnabledRole = Qt::UserRole + 1;

// The form in client pixels: the hint on top, the list below it on the
// left, the buttons in a column on the right.
constexpr int kOrderWidth = 330, kOrderHeight = 380;
const QRect kOrderListRect(12, 80, 210, 288);
constexpr int kOrderButtonLeft = 236, kOrderButtonWidth = 82, kOrderButtonHeight = 24;
constexpr int kOrderRowHeight = 18;
constexpr int kCheckFrame = 13;
constexpr COLORREF kOrderSelectedFill = 0xFF9933;

// One row: the check frame at the left, the name on white or, selected, on
// the selection fill.
class PeriodOrderRowDelegate : public QStyledItemDelegate {
public:
    // Borrows the image: the dialog's m_checks must stay alive, at the same address, while rows
    // are painted.
    PeriodOrderRowDelegate(const QImage* checks, QObject* parent) : QStyledItemDelegate(parent), m_checks(checks) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect row = option.rect;
        QRect text = row;
        // For a row at x 0 the fill starts at 22, just past kCheckRight, so the selection colour
        // stays clear of the check frame.
        text.setLeft(row.left() + CDlgZhouQiCiXu::kCheckRight + 1);
        text.setBottom(row.bottom() - 1);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(row, Qt::white);
        painter->fillRect(text, selected ? platform::ToQColor(kOrderSelectedFill) : QColor(Qt::white));
        // Enabled takes the frame at x 0 of the strip, disabled the one at x 13.
        const int frame = index.data(kOrderEnabledRole).toInt() ? 0 : 1;
        painter->drawImage(QPoint(row.left(), row.top() + 1), *m_checks,
                           QRect(frame * kCheckFrame, 0, kCheckFrame, std::min(kCheckFrame, row.height())));
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kOrderRowHeight);
    }

private:
    const QImage* m_checks;
};

}  // namespace

CDlgZhouQiCiXu::CDlgZhouQiCiXu(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("periodOrder"));
    setModal(true);
    setFont(paint::MakeFont(QStringLiteral("宋体"), 13));
    m_strKeyText = NextPeriodKeyText();
    m_checks = paint::LoadBitmapResource(219, paint::kKeyMagenta);

    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("list"));
    m_pList->setGeometry(kOrderListRect);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pList->setUniformItemSizes(true);
    m_pList->setItemDelegate(new PeriodOrderRowDelegate(&m_checks, m_pList));
    // Mouse presses reach an item view through its viewport, so the filter sits there and not on
    // the list.
    m_pList->viewport()->installEventFilter(this);
    for (const PeriodOrderItem& entry : GetConfig()->m_periodOrder) {
        auto* item = new QListWidgetItem(entry.name, m_pList);
        item->setData(kOrderCodeRole, entry.code);
        item->setData(kOrderEnabledRole, entry.enabled);
    }

    // Buttons stand 34 pixels apart from the list's top at 80: rows 0 and 1 give 80 and 114, rows
    // 3 and 4 give 182 and 216. Leaving out row 2 separates the move buttons from OK and Cancel.
    auto makeButton = [this](int text, int row, const char* name) {
        auto* button = new QPushButton(LoadLangString(text), this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(kOrderButtonLeft, kOrderListRect.top() + row * (kOrderButtonHeight + 10), kOrderButtonWidth,
                            kOrderButtonHeight);
        button->setAutoDefault(false);
        return button;
    };
    m_pOk = makeButton(kOrderTextOk, 0, "ok");
    m_pCancel = makeButton(kOrderTextCancel, 1, "cancel");
    m_pMoveUp = makeButton(kOrderTextMoveUp, 3, "moveUp");
    m_pMoveDown = makeButton(kOrderTextMoveDown, 4, "moveDown");
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pMoveUp, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_pMoveDown, &QPushButton::clicked, this, [this] { OnMove(1); });

    setWindowTitle(LoadLangString(kOrderTextCaption));
    setFixedSize(kOrderWidth, kOrderHeight);
}

CDlgZhouQiCiXu::~CDlgZhouQiCiXu() = default;

QString CDlgZhouQiCiXu::NextPeriodKeyText()
{
    QString key;
    for (const HotKeyItem& item : GetConfig()->m_hotKeys)
        if (item.function == kNextPeriodFunction)
            key = HotKeyText(item);  // the last one wins
    return key;
}

std::vector<PeriodOrderItem> CDlgZhouQiCiXu::Rows() const
{
    std::vector<PeriodOrderItem> rows;
    for (int i = 0; i < m_pList->count(); ++i) {
        const QListWidgetItem* item = m_pList->item(i);
        rows.push_back({item->data(kOrderCodeRole).toInt(), item->data(kOrderEnabledRole).toInt(), item->text()});
    }
    return rows;
}

QString CDlgZhouQiCiXu::HintText() const
{
    // The language text is no format: only its "%s" takes the key text.
    QString hint = LoadLangString(kOrderTextHint);
    const qsizetype at = hint.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        hint.replace(at, 2, m_strKeyText);
    return hint;
}

QRect CDlgZhouQiCiXu::HintRect() const
{
    // With the list at 12, 80 and 210 wide this spans x 12 to 221 and y 8 to 75, as QRect's right
    // edge is left + width - 1.
    const QRect list = m_pList->geometry();
    return QRect(QPoint(list.left(), 8), QPoint(list.right(), list.top() - 5));
}

void CDlgZhouQiCiXu::OnMove(int delta)
{
    const int row = m_pList->currentRow();
    const int target = row + delta;
    // The row test comes first because currentItem() is null when there is no current row. Moves
    // past either end do nothing.
    if (row < 0 || !m_pList->currentItem()->isSelected() || target < 0 || target >= m_pList->count())
        return;
    // Taking the item out first shifts the rows below it up, yet target needs no correction for a
    // step of one. Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C. The
    // same item goes back in, with its code and flag.
    QListWidgetItem* item = m_pList->takeItem(row);
    m_pList->insertItem(target, item);
    // Keeps the moved row selected, so the button can be pressed again to move it further.
    m_pList->setCurrentRow(target);
}

void CDlgZhouQiCiXu::OnOK()
{
    GetConfig()->m_periodOrder = Rows();
    accept();
}

bool CDlgZhouQiCiXu::eventFilter(QObject* watched, QEvent* event)
{
    // A press selects its row; inside the row's check rectangle it also
    // inverts the row's flag.
    if (watched == m_pList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        const QPoint at = press->position().toPoint();
        if (press->button() == Qt::LeftButton) {
            if (QListWidgetItem* item = m_pList->itemAt(at)) {
                m_pList->setCurrentItem(item);
                // x counts from the viewport's left edge: 20 still toggles, 21 only selects.
                if (at.x() < kCheckRight)
                    item->setData(kOrderEnabledRole, item->data(kOrderEnabledRole).toInt() ? 0 : 1);
                // The press ends here, so the list does no press handling of its own; other
                // buttons and presses on empty space go on to it.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgZhouQiCiXu::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(HintRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, HintText());
}
