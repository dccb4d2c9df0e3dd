#pragma once
// The drawing tools' picture gallery (trader-gallery --only draw) and the
// astronomical table's texts:
//   trader-gallery --only draw --out DIR [--skin 0|1]
// writes DIR/<skin>/tool-<code>-<kind>.png for every tool with a shape on
// each chart kind (kline, fenshi, tick), over a fixed walk of 120 bars,
// minutes or ticks, and DIR/<skin>/astro.png, the K-line price pane with
// the table counted from 2024-03-01; without --skin both skins.
//   trader-window-probe draw astro --start YYYY-MM-DD
// prints the table's texts row by row: the title, the headings, then nine
// rows of four dates.
// shot takes --astro YYYY-MM-DD: the K-line price pane shows the table
// counted from that date.

#include <QString>
#include <QStringList>

// The gallery's exit code.
int RunDrawGallery();
// astro's arguments after the command; the exit code (2: malformed).
int RunDrawProbeAstroTexts(const QStringList& args);
// Takes "--astro YYYY-MM-DD" out of the options and switches the table on;
// false when the date is malformed.
bool TakeAstroShotOption(QStringList& args);
