#include "app/gui/shared_draw/grid_public.h"

#include "platform/paint/images.h"

#include <memory>

namespace {

CGridPublic::GridStyleHandler& StyleHandler()
{
    static CGridPublic::GridStyleHandler handler;
    return handler;
}

std::unique_ptr<CGridPublic>& Instance()
{
    static std::unique_ptr<CGridPublic> instance;
    return instance;
}

}  // namespace

void CGridPublic::LoadResources()
{
    m_buttonFace = paint::LoadBitmapResource(187);
    m_checkBox = paint::LoadBitmapResource(219);
}

void CGridPublic::FreeResources()
{
    m_buttonFace = QImage();
    m_checkBox = QImage();
}

void CGridPublic::ApplyGridStyle(const QStringList& titles, CGridCtrl* grid)
{
    if (!grid || titles.isEmpty() || !StyleHandler())
        return;
    StyleHandler()(titles, grid, *this);
}

void CGridPublic::SetGridStyleHandler(GridStyleHandler handler) { StyleHandler() = std::move(handler); }

CGridPublic* GetGridPublic() { return Instance().get(); }

CGridPublic* CreateGridPublic()
{
    if (!Instance())
        Instance() = std::make_unique<CGridPublic>();
    return Instance().get();
}

void DestroyGridPublic() { Instance().reset(); }
