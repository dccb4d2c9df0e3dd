#pragma once
// The dealer web service's answers as downloads leave them: the answer file
// taken (read, then removed) and the success mark every usable answer
// starts with. The answers are outside bytes.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace dealeranswer {

// The answer is usable: its first 17 bytes are {"code":"success".
bool BeginsWithSuccess(std::string_view bytes);

// The answer file of a finished download, read from at most maxBytes, then
// removed; nothing when it was not written or cannot be read.
std::optional<QByteArray> TakeAnswerFile(const QString& file, bool written, qint64 maxBytes);

}  // namespace dealeranswer
