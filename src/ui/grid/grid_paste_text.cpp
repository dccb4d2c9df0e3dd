/*
 * Walks the text once, cutting each line into fields before moving to the next.
 */
#include "ui/grid/grid_paste_text.h"

std::vector<QStringList> SplitPastedText(const QString& text)
{
    std::vector<QStringList> lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = n;
        QStringList fields;
        qsizetype from = start;
        for (qsizetype i = start; i <= end; ++i) {
            // Reaching end closes the last field, so an empty line still gives one empty field.
            if (i == end || text.at(i) == u'\t' || text.at(i) == u',') {
                // Trimming also drops the "\r" of a "\r\n" line end.
                fields.push_back(text.mid(from, i - from).trimmed());
                from = i + 1;
            }
        }
        lines.push_back(std::move(fields));
        if (end == n)
            break;
        start = end + 1;
        // "a\n" stops here with one line, "a\n\n" with two.
        if (start == n)
            break;  // the text ended with a line end
    }
    return lines;
}
