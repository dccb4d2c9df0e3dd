#pragma once
// The two pictures the grid control draws button-face cells and check-box
// cells with, and the plain list style of the small list dialogs.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class CGridCtrl;  // the program's grid control

class CGridPublic {
public:
    static constexpr int kHeaderRowHeight = 25;

    CGridPublic() = default;
    virtual ~CGridPublic() = default;

    // Loads the button-face strip (bitmap 187) and the check-box strip
    // (bitmap 219: checked, unchecked, disabled side by side).
    void LoadResources();
    void FreeResources();
    const QImage& ButtonFaceStrip() const { return m_buttonFace; }
    const QImage& CheckBoxStrip() const { return m_checkBox; }

    // Puts the grid into the plain list style with one header row of the
    // titles. Nothing without a grid or with no titles; the grid control
    // carries out the steps through the registered handler.
    void ApplyGridStyle(const QStringList& titles, CGridCtrl* grid);
    using GridStyleHandler = std::function<void(const QStringList&, CGridCtrl*, const CGridPublic&)>;
    static void SetGridStyleHandler(GridStyleHandler handler);

private:
    QImage m_buttonFace;
    QImage m_checkBox;
};

// Created by the application's start-up; null before.
CGridPublic* GetGridPublic();
CGridPublic* CreateGridPublic();
void DestroyGridPublic();
