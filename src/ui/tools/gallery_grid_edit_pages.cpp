#include "ui/tools/gallery_grid_edit_pages.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "ui/grid/custom_list_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/num_spin_ctrl.h"
#include "ui/grid/trade_combobox.h"

#include <QLineEdit>
#include <QPalette>

namespace {

std::unique_ptr<QWidget> NumberControlsPage()
{
    auto page = std::make_unique<QWidget>();
    page->resize(420, 260);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, platform::ToQColor(GetColorManager()->m_nSkin != 1 ? RGB(30, 30, 32)
                                                                                       : RGB(240, 240, 240)));
    page->setPalette(pal);

    auto* edit = new QLineEdit(page.get());
    edit->setGeometry(10, 10, 90, 22);
    auto* spin = new CNumSpinCtrl(page.get());
    spin->setGeometry(100, 10, 16, 22);
    spin->m_MinVal = 1;
    spin->m_MaxVal = 100;
    spin->m_Delta = 0.25;
    spin->m_iNumDecimals = 2;
    spin->m_bTrimTrailingZeros = false;
    spin->SetBuddy(edit);
    spin->SetPos(12.5);

    auto* dark = new CTradeCombobox(page.get(), 1);
    dark->m_bOwnerPaint = true;
    dark->SetColors(RGB(42, 42, 43), RGB(255, 255, 255), RGB(76, 76, 76), 0);
    dark->setGeometry(140, 10, 120, 22);
    dark->addItems({QStringLiteral("1.2345"), QStringLiteral("1.2350"), QStringLiteral("1.2355")});
    dark->setCurrentIndex(1);
    auto* plain = new CTradeCombobox(page.get(), 2);
    plain->setGeometry(280, 10, 120, 22);
    plain->addItems({QStringLiteral("0.10"), QStringLiteral("1.00")});

    // An open number editor with its spin, as over a grid cell.
    auto* cellEdit = new CInPlaceEdit(page.get(), QRect(10, 44, 110, 22), 9, 1, 1, QStringLiteral("1.2350"),
                                      gridkey::LButton, true);
    CellEditFormat format;
    format.numeric = 1;
    format.allowPoint = 1;
    format.decimals = 4;
    format.maximum = 9999;
    cellEdit->SetFormat(format);

    auto* list = new CCustomListCtrl(page.get());
    list->setGeometry(10, 76, 400, 174);
    list->setColumnCount(3);
    list->setHeaderHidden(true);
    const char* rows[][3] = {{"60", "60 min", "K"},      {"600", "600000", "S"}, {"601", "601088", "S"},
                             {"603", "603993", "S"},     {"MA", "MA60", "F"},    {"EURUSD", "EURUSD", "S"}};
    for (const auto& r : rows)
        list->InsertItem({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    list->m_bShowSelAlways = true;
    list->setCurrentItem(list->topLevelItem(0));
    return page;
}

}  // namespace

std::vector<std::pair<QString, GalleryPageMaker>> GridEditGalleryPages()
{
    std::vector<std::pair<QString, GalleryPageMaker>> pages;
    pages.emplace_back(QStringLiteral("grid_number_controls"), NumberControlsPage);
    return pages;
}
