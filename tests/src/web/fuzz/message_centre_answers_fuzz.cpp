// Outside bytes through the message centre's list and detail readers and the
// latest notices' reader: a refusal or records, never a crash; what is kept
// holds the reader's limits.
#include "web/message_centre_html.h"
#include "web/message_centre_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Hands the same bytes to three readers in turn and aborts, which the fuzzer reports as a crash,
// when a result breaks a limit. A refused detail or notices answer is an empty optional and skips
// its checks, while a refused list must come back without records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool privateVariant : {true, false}) {
        const msgcentre::ParsedList list =
            msgcentre::ParseMessageList(bytes, privateVariant, QStringLiteral("|1||-5|"), 1, 8, 20);
        if (list.records.size() > 20 || (!list.parsed && !list.records.empty()))
            std::abort();
        // The index may equal the record count, one past the last record, so 0 is valid for an
        // empty list.
        if (list.pendingIndex < 0 || list.pendingIndex > static_cast<int>(list.records.size()))
            std::abort();
        for (const msgcentre::NoticeRecord& r : list.records)
            if (msgcentre::EntryTitle(r, QStringLiteral("zh")).size() > msgcentre::kTitleChars + 3)
                std::abort();
    }
    if (const auto record = msgcentre::ParseMessageDetail(bytes, -5)) {
        // The template is nothing but two placeholders, so a '<' in the page is either a
        // placeholder left unfilled or record text that went in unescaped.
        const QByteArray page = msgcentre::FillDetailTemplate("<!--QV_TITLE--><!--QV_DATETIME-->", *record);
        if (page.contains('<'))
            std::abort();
    }
    if (const auto notices = msgcentre::ParseLatestNotices(bytes)) {
        if (notices->size() > static_cast<size_t>(msgcentre::kMaxNoticeRecords))
            std::abort();
        for (const msgcentre::NoticeRecord& r : *notices)
            if (r.column != 4)
                std::abort();
    }
    return 0;
}
