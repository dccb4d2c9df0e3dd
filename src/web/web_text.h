#pragma once
// Text helpers of the web requests: query values go to the dealer's web
// services percent-encoded from UTF-8, and the services' UTF-8 texts come
// back as QString. No locale is consulted: the byte classes are fixed.

#include <QString>

#include <string>
#include <string_view>

// UTF-8 of text (an unpaired surrogate becomes U+FFFD first), then ASCII
// letters and digits unchanged, the six ASCII white-space bytes as "+", any
// other byte as "%XX" in upper-case hex.
std::string UrlEncodeUtf8(const QString& text);

// The UTF-8 text as a QString; invalid sequences become U+FFFD.
QString Utf8ToCString(std::string_view utf8);
