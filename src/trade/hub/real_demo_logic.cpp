#include "trade/hub/real_demo_logic.h"

namespace {
std::unique_ptr<CRealDemoLogic>& Instance()
{
    static std::unique_ptr<CRealDemoLogic> logic;
    return logic;
}
}  // namespace

void CRealDemoLogic::SetCurrentLogin(const QString& phone, const QString& account, const QString& password, int real,
                                     int mode)
{
    current_ = {phone, account, password, real, mode};
}

CRealDemoLogic* GetRealDemoLogic()
{
    if (!Instance())
        Instance() = std::make_unique<CRealDemoLogic>();
    return Instance().get();
}

void SetRealDemoLogic(std::unique_ptr<CRealDemoLogic> logic) { Instance() = std::move(logic); }
