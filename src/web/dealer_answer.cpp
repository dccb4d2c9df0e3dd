/*
 * Takes a download's answer file off the disk and tests raw answer bytes for the success mark.
 */
#include "web/dealer_answer.h"

#include "platform/app_paths.h"

#include <QFile>

namespace dealeranswer {

bool BeginsWithSuccess(std::string_view bytes)
{
    constexpr std::string_view kSuccessPrefix = "{\"code\":\"success\"";
    // substr clamps to the input's length, so empty or short input compares unequal instead of
    // throwing.
    return bytes.substr(0, kSuccessPrefix.size()) == kSuccessPrefix;
}

std::optional<QByteArray> TakeAnswerFile(const QString& file, bool written, qint64 maxBytes)
{
    std::optional<QByteArray> bytes;
    if (written)
        bytes = platform::ReadRegularFile(file, maxBytes);
    // Runs even when nothing was written or read, so no partial file stays behind.
    QFile::remove(file);
    return bytes;
}

}  // namespace dealeranswer
