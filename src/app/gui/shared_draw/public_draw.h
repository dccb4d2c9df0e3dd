#pragma once
// Fonts, bitmaps and fixed colours shared by many windows, made once and
// handed out by kind so that no painter creates them per paint; the label
// and line helpers drawn with them; and the image helpers for PNG pictures.

#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CGridCtrl;  // the program's grid control

class CPublicDraw {
public:
    static constexpr int kFontKinds = 24;
    static constexpr int kColorKinds = 39;
    static constexpr int kBitmapKinds = 99;

    CPublicDraw();
    virtual ~CPublicDraw();
    CPublicDraw(const CPublicDraw&) = delete;
    CPublicDraw& operator=(const CPublicDraw&) = delete;

    // The font of a kind (0..23); def for kinds 11 to 14 and unknown kinds.
    // Kinds 1, 2 and 10 follow the current language at each call; kind 3
    // keeps the language active at construction.
    const QFont* GetFont(const QFont* def, int kind) const;
    // The fixed colour of a kind (0..38); 12 and 13 follow the user's chart
    // colour scheme. Unknown kinds give black.
    COLORREF GetColor(int kind) const;
    // The bitmap of a kind (0..98): a loaded picture, an empty one for kinds
    // that name a never-loaded member, else def.
    const QImage* GetBitmap(const QImage* def, int kind) const;
    // The 16 x 16 pictures of the shared image list (magenta keyed away).
    const std::vector<QImage>& GetImageList() const { return m_imageList; }
    int GetStyle() const { return m_nStyle; }

    // Skins a grid: header cells get bitmap kind 73 and its height, rows
    // alternate colour kinds 20 and 21, font kind 10, style-1 lines and
    // colours, header text colour kind 35, columns auto-sized. The grid
    // control carries out these steps through the registered handler.
    void ApplyGridSkin(CGridCtrl* grid);
    using GridSkinHandler = std::function<void(CGridCtrl*, const CPublicDraw&)>;
    static void SetGridSkinHandler(GridSkinHandler handler);

private:
    struct LangFont {
        QFont chinese;
        QFont english;
    };

    std::array<QFont, kFontKinds> m_fonts;
    LangFont m_font1, m_font2, m_font10;
    std::array<QImage, kBitmapKinds> m_bitmaps;
    std::array<bool, kBitmapKinds> m_member{};  // kind names a bitmap member
    std::vector<QImage> m_imageList;
    int m_nStyle = 1;
};

// The singleton, created on first use.
CPublicDraw* GetPublicDraw();
void DestroyPublicDraw();  // tests and shut-down

// One label: alignment 0 right, 2 centred, other left; size 0..5 (other
// values mean 2); several lines when multiLine is non-zero.
struct LabelInfo {
    QString text;
    paint::Rect rect;
    int align = 1;
    int size = 2;
    uint8_t multiLine = 0;
};

// The text format DrawLabelText uses for a label.
uint32_t LabelTextFormat(const LabelInfo& label);
void DrawLabelText(LabelInfo label, COLORREF color, paint::Dc* dc);
// A one-pixel solid line from "from" up to, not including, "to".
void DrawSolidLine(paint::Dc* dc, COLORREF color, QPoint from, QPoint to);

// Image helpers. The caller owns the image it receives.
// TRUE when the file exists (the image is null when it could not be
// decoded); FALSE and a null image otherwise.
bool LoadImageFile(const QString& path, std::unique_ptr<QImage>& out);
// FALSE, out untouched, when the installation has no such PNG resource.
bool LoadPngResource(int id, std::unique_ptr<QImage>& out);
// At natural size with its top-left at (x, y); nothing for a null image.
void DrawImage(paint::Dc* dc, const QImage* image, int x, int y);
// The whole image stretched into the rectangle; nothing for a null image.
void DrawImagePart(paint::Dc* dc, const QImage* image, int left, int top, int right, int bottom);
// The text in lines of 20 pixels: word breaks on every line but the last,
// which ends in an ellipsis when the text does not fit.
void DrawWrappedText(paint::Dc* dc, const QString& text, const paint::Rect& rect);
