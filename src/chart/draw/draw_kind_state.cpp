/*
 * Keeps one DrawKindState per chart kind and fills its cursors on the first request. DrawCursorOf
 * loads through LoadDrawCursors itself, so its callers need no loading step of their own.
 */
#include "chart/draw/draw_kind_state.h"

#include "platform/app_paths.h"

#include <QPixmap>

namespace {

struct CursorFile {
    const char* file;
    int hotX;
    int hotY;
};

// In the order of DrawCursor.
constexpr CursorFile kCursorFiles[5] = {
    {"cursor/hover.png", 0, 0},
    {"cursor/hmove.png", 16, 16},
    {"cursor/hselect.png", 16, 16},
    {"cursor/herase.png", 0, 0},
    {"cursor/hdraw.png", 16, 16},
};

}  // namespace

DrawKindState& GetDrawKindState(ChartKind kind)
{
    // Built on the first call, not during static initialisation, since cursors belong to a running
    // QGuiApplication. A kind outside 0 to 2 shares state 0.
    static DrawKindState states[3];
    return states[int(kind) >= 0 && int(kind) < 3 ? int(kind) : 0];
}

void LoadDrawCursors(ChartKind kind)
{
    DrawKindState& state = GetDrawKindState(kind);
    if (state.cursorsLoaded)
        return;
    for (size_t i = 0; i < state.cursors.size(); ++i) {
        const CursorFile& f = kCursorFiles[i];
        QPixmap picture(platform::InstallPath(QString::fromLatin1(f.file)));
        state.cursors[i] = picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture, f.hotX, f.hotY);
    }
    state.cursorsLoaded = true;
}

const QCursor& DrawCursorOf(ChartKind kind, DrawCursor which)
{
    LoadDrawCursors(kind);
    return GetDrawKindState(kind).cursors[size_t(which) < 5 ? size_t(which) : 0];
}
