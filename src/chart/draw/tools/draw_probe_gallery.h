#pragma once
// draw-probe's picture gallery of every tool and the astronomical table's
// texts:
//   draw-probe tools --out DIR [--skin 0|1]
// writes DIR/tool-<code>-<kind>-<skin>.png for every tool with a shape on
// each chart kind (kline, fenshi, tick), over a fixed walk of 120 bars,
// minutes or ticks, and DIR/astro-<skin>.png, the K-line price pane with
// the table counted from 2024-03-01; without --skin both skins.
//   draw-probe astro --start YYYY-MM-DD
// prints the table's texts row by row: the title, the headings, then nine
// rows of four dates.
// shot takes --astro YYYY-MM-DD: the K-line price pane shows the table
// counted from that date.

#include <QString>
#include <QStringList>

bool IsDrawProbeGalleryCommand(const QString& command);
int RunDrawProbeGalleryCommand(const QString& command, const QStringList& args);
// Takes "--astro YYYY-MM-DD" out of the options and switches the table on;
// false when the date is malformed.
bool TakeAstroShotOption(QStringList& args);
