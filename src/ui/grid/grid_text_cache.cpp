/*
 * Keeps laid-out lines in two maps: Get looks in m_newer, then m_older, and calls Layout only when
 * both miss. A line found in m_older moves to m_newer, so it outlives the next rotation.
 */
#include "ui/grid/grid_text_cache.h"

#include <QFontMetrics>
#include <QTransform>

#include <algorithm>
#include <utility>

const GridTextCache::Line& GridTextCache::Get(const QString& text, const QFont& font, int width, bool ellipsis)
{
    Key key{text, font, width, ellipsis};
    if (auto it = m_newer.find(key); it != m_newer.end())
        return it->second;
    // At a limit of 4096 the 4097th new key rotates the maps. This runs before the search of
    // m_older, so a line held only in the dropped map is laid out again.
    if (m_newer.size() >= m_limit) {
        m_older = std::move(m_newer);
        m_newer = Map();
    }
    Line line;
    // The emptied entry stays in m_older but is not read again, because m_newer now answers for
    // this key.
    if (auto it = m_older.find(key); it != m_older.end())
        line = std::move(it->second);
    else
        line = Layout(text, font, width, ellipsis);
    return m_newer.emplace(std::move(key), std::move(line)).first->second;
}

void GridTextCache::Clear()
{
    m_newer.clear();
    m_older.clear();
}

GridTextCache::Line GridTextCache::Layout(const QString& text, const QFont& font, int width, bool ellipsis)
{
    const QFontMetrics fm(font);
    Line line;
    QString shown = text;
    line.width = fm.horizontalAdvance(shown);
    if (line.width > width && ellipsis) {
        shown = fm.elidedText(text, Qt::ElideRight, std::max(0, width));
        line.width = fm.horizontalAdvance(shown);
    }
    line.fits = line.width <= width;
    line.height = fm.height();
    line.ascent = fm.ascent();
    line.text.setText(shown);
    line.text.setTextFormat(Qt::PlainText);
    line.text.setPerformanceHint(QStaticText::ModerateCaching);
    line.text.prepare(QTransform(), font);
    return line;
}
