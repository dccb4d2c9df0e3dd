#pragma once
// The texts of a pushed-notice popup: the notice's HTML reduced to plain
// text, the cut of the popup's last text line, and the caption and button
// texts from the module text table. Pushed notices are outside text: the
// reduction is a pure function, linear in the text, for any input.

#include <QString>

// "<br/>" → line feed, "<p>" and "</p>" deleted, "&nbsp;" → space; then each
// "<img" up to and including the next "/>" cut (an "<img" without one, and
// all after it, stay); then the first "<a " up to its ">" cut and, when it
// was, every "</a>" deleted.
QString ReduceNoticeHtml(const QString& html);

// The popup's third line: its first 20 characters, or the characters before
// the last space among them when that space lies at index 11 to 19, then
// "..." in both cases.
QString CutThirdNoticeLine(const QString& line);

// The text without its trailing carriage returns and line feeds.
QString TrimNoticeLineEnd(const QString& text);

// Module text id of the caption by notice category (1-9, 99; any other the
// latest-notices caption).
int NoticeCaptionTextId(int category);

// The caption and button texts in the UI language (the hub shows only
// notices in the UI language).
QString NoticeCaption(int category);
QString NoticeButtonText();
// The caption of a popup that shows no notice yet.
QString NoticeIdleCaption();
