/*
 * Keeps the pane factories by kind in one map and creates panes or runs shared resource steps
 * through it. Registration must come before creation, and before the load run if the kind's loader
 * is to take part.
 */
#include "shell/business_views.h"

#include <map>

namespace {

std::map<int, BusinessWindowFactory>& Factories()
{
    // A local static is built on first use, so even a registration made during static
    // initialisation finds a ready map.
    static std::map<int, BusinessWindowFactory> factories;
    return factories;
}

}  // namespace

void RegisterBusinessWindowFactory(int type, BusinessWindowFactory factory)
{
    if (!factory.create)
        Factories().erase(type);
    else
        Factories()[type] = std::move(factory);
}

IBusinessWnd* NewBusinessWindow(int type, CSeparateBar* parentNode)
{
    const auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : it->second.create(parentNode);
}

PageParamPtr IToolStripWnd::GetPageParam()
{
    return PageParam::Make(BusinessWindowType::ToolsView, PageParam::kHeaderSize, m_bMaximized, m_bLinked);
}

bool HasBusinessWindowKind(int type)
{
    return type == BusinessWindowType::Empty || Factories().count(type) != 0;
}

void RunBusinessWindowResources(bool load)
{
    for (const auto& [type, factory] : Factories()) {
        const auto& step = load ? factory.loadResources : factory.releaseResources;
        if (step)
            step();
    }
}
