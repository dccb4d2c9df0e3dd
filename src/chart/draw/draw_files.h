#pragma once
// The drawing files: one small XML file of a pane's drawn objects per user,
// chart kind, product, period (K-line) and pane, under the user's folder.
// A declaration line, then one empty DrawLine element per object at the top
// level, without a root element. Files are outside bytes: the reader takes
// what it can and never refuses an element. UI thread only.

#include "chart/kline/chart_draw_managers.h"
#include "platform/colorref.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKLineData;
class CShapeRenderer;

// The kind's folder name under the user's folder.
QString DrawLineFolderName(ChartKind kind);
// The file of a pane under `userDir`: "<code>.xml" / "<code>_<pane>.xml"
// for the time-sharing and tick charts, "<code>_<period>.xml" /
// "<code>_<period>_<pane>.xml" for the K-line chart. Empty for an empty
// userDir.
QString DrawLineFilePathIn(const QString& userDir, ChartKind kind, int32_t codeId, int period, int pane);
// The same under the logged-in user's folder, with the kind's folder made
// (owner-only) when missing; createUserDir also makes a missing user folder.
// Empty when the user name cannot name a folder or a folder cannot be made.
QString DrawLineFilePath(ChartKind kind, int32_t codeId, int period, int pane, bool createUserDir);

// The file's text: the declaration line and one DrawLine per object, in
// list order, numbers in the C locale.
QString FormatDrawLines(const std::vector<DrawLineItem>& items);
// Objects of a document text. Text objects of the time-sharing and tick
// charts show their base colour combined with `background`.
std::vector<DrawLineItem> ParseDrawLines(const QString& text, ChartKind kind, COLORREF background);

// Writes the file whole (atomically); false, logged, when it failed or a
// refused file that could not be moved aside holds the path.
bool WriteDrawLineFile(const QString& path, const std::vector<DrawLineItem>& items);
// The file's objects; empty when it is missing, unreadable or too long. A
// file there that is refused, or that holds text but no object, is moved
// aside (KeepRefusedUserFile) so that the next save does not replace it.
std::vector<DrawLineItem> ReadDrawLineFile(const QString& path, ChartKind kind, COLORREF background);

// A pane manager's load: `items` become the objects of the pane's file for
// the chart's current product (and period), converted once on `renderer`.
void LoadPaneDrawLines(ChartKind kind, const IChartDrawHost& host, int pane, std::vector<DrawLineItem>& items,
                       CShapeRenderer& renderer, std::vector<uint8_t>* shown = nullptr, CKLineData* store = nullptr);
// A pane manager's save: the whole list into that file.
bool SavePaneDrawLines(ChartKind kind, const IChartDrawHost& host, int pane, const std::vector<DrawLineItem>& items);
