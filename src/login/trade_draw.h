#pragma once
// CTradeDraw: the process-wide holder of the fonts the speed-test dialog, its
// grids and the tool bar draw with. Created on first use, kept until the
// process ends. UI thread only.

#include "app/config/config.h"

#include <QFont>

class CTradeDraw {
public:
    static constexpr int kFontCount = 7;
    // The font every caller asks for, and what an index outside the table gets.
    static constexpr int kDefaultFont = 2;

    CTradeDraw();
    virtual ~CTradeDraw() = default;
    CTradeDraw(const CTradeDraw&) = delete;
    CTradeDraw& operator=(const CTradeDraw&) = delete;

    const QFont& GetFont(int index) const { return m_fonts[ValidIndex(index)]; }
    // The same font as the record grids take.
    const LogFontRecord& GetLogFont(int index) const { return m_records[ValidIndex(index)]; }

private:
    static int ValidIndex(int index) { return index >= 0 && index < kFontCount ? index : kDefaultFont; }

    QFont m_fonts[kFontCount];
    LogFontRecord m_records[kFontCount];
};

// The holder, created on the first call.
CTradeDraw* GetTradeDraw();
