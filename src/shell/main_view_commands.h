#pragma once
// The main view's menu commands that are not page or layout commands:
// commands passed on to the active pane, split and close, pane counts,
// drawing tools, account pages and trade windows, favourites blocks, the
// screen image and printing of the page. UI thread only.
#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CMainView;
class CommandTable;
class QPrinter;
class QWidget;

// The print pixel rule: chart backgrounds white, light pixels and chart line
// colours black, then every pixel grey (the mean of its channels).
// Colours are 0x00RRGGBB.
void ApplyPrintPixelRule(QImage& image, const std::array<uint32_t, 4>& backgrounds,
                         const std::array<uint32_t, 4>& lines);

class MainViewCommands {
public:
    static constexpr int kTextSplitNoWindow = 4736, kTextCloseNoWindow = 4737, kTextNoPrinter = 4753,
                         kTextTooManyBlocks = 50031, kTextBlockFull = 50204, kTextScreenCaption = 61180,
                         kTextScreenSaved = 61181;
    static constexpr int kCmdNewBlock = 32766, kCmdBlockFirst = 32760, kCmdBlockLast = 32765;
    static constexpr int kCmdPrint = 57607, kCmdPrintPreview = 57609;
    static constexpr int kCmdIndicatorOverlay = 33267;

    explicit MainViewCommands(CMainView& view) : m_view(view) {}
    void Register(CommandTable& table);

    void OnSplit(int id);
    void OnCloseWnd();
    void OnBack();
    void OnPaneCount(int id);
    void OnDrawTool(int id);
    // An item of the analysis menu's indicator popups: the active chart view
    // gets it with the popups' map.
    void OnIndicatorItem(int id);
    // WM_USER+300 of the quote list: a block command and a product; 1.
    int OnFavouritesCommand(int command, int32_t codeId);
    // The file written, or empty when nothing was saved.
    QString OnSaveScreenImage();
    // False when nothing was printed (no printer, cancelled).
    bool OnPrint(int id);
    // What printing paints: the page image through the pixel rule, scaled.
    void PaintPage(QPrinter& printer);

    // The pop-ups hidden for printing, shown again.
    void ShowHiddenPopups();
    const QImage& PageImage() const { return m_pageImage; }

private:
    void HidePopups();

    CMainView& m_view;
    QImage m_pageImage;
    std::vector<QPointer<QWidget>> m_hiddenPopups;
};
