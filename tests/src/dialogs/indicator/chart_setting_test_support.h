#pragma once
// What the chart setting dialog tests share besides dialogs_test_support.h:
// a counter of the configuration's formula-change notices, and
// formula records in the list for one test.
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace dialogs_test {

// The pointer comes over the control, then a left click in its middle: the
// skinned check box notifies only on a release while it is hovered.
inline void HoverClick(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

// Counts the formula-change notices the configuration posts to its windows.
class FormulaNoticeCounter : public platform::MessageWindow<QObject> {
public:
    FormulaNoticeCounter() { GetConfig()->AddObserver(this); }
    ~FormulaNoticeCounter() override { GetConfig()->RemoveObserver(this); }

    int Count()
    {
        QCoreApplication::processEvents();
        return count;
    }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::WM_USER + 1 && m.wParam == platform::notice::FormulasChanged)
            ++count;
        return 0;
    }

private:
    int count = 0;
};

// Formula records added to the list for one test and deleted after it.
class FormulaListScope {
public:
    FormulaListScope() { formula::RegisterBarStoreFormulas(); }
    ~FormulaListScope()
    {
        for (const QString& name : m_names)
            if (CFormularContent* record = GetData()->KLineData().FindFormular(name))
                GetData()->KLineData().DeleteFormular(record);
    }
    FormulaListScope(const FormulaListScope&) = delete;
    FormulaListScope& operator=(const FormulaListScope&) = delete;

    // A record with `count` parameters P1..Pn: limits 1 and 2000, defaults
    // 5, 10, 15 ..., and per-period values 100 × column + n + 1.
    CFormularContent* Add(const QString& name, int count)
    {
        auto record = std::make_unique<CFormularContent>();
        record->name = name;
        record->fixed.paramCount = static_cast<uint8_t>(count);
        for (int n = 0; n < count; ++n) {
            record->paramNames[n] = QStringLiteral("P%1").arg(n + 1);
            record->fixed.paramMin[n] = 1;
            record->fixed.paramMax[n] = 2000;
            record->fixed.paramDefault[n] = static_cast<float>(5 * (n + 1));
        }
        record->InitPeriodParams();
        for (int n = 0; n < count; ++n)
            for (int c = 0; c < kPeriodSlotCount; ++c)
                record->periodParams[static_cast<size_t>(n)].values[c] = static_cast<float>(100 * c + n + 1);
        formula::RegisterBarStoreFormulas().AddFormular(record);
        m_names << name;
        return GetData()->KLineData().FindFormular(name);
    }
    // A formula a test adds some other way, deleted after it as well.
    void Forget(const QString& name) { m_names << name; }

private:
    QStringList m_names;
};

}  // namespace dialogs_test
