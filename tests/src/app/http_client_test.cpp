/*
 * Runs the HTTP client against small servers on the loopback address and checks return codes,
 * bodies, stored cookies and what the servers received. Each fixture test gets its own plain
 * server and a temporary data directory, and some add a TLS server. The client object is shared by
 * the process, so timeouts, trusted certificate file and answer limit are put back after each
 * test. Request() fills its outputs with marker values first, which tells an untouched response
 * from an empty one. Two helper tests at the end need no server.
 */
#include "app/http/http_client.h"

#include "platform/app_paths.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <curl/curl.h>

#include <sys/resource.h>

#include <thread>

using testsupport::LoopbackHttpServer;

namespace {

// Encodes the reserved characters too, so a whole address fits into one query value. A redirect
// inside a redirect is encoded once per level, and each hop takes one level off.
std::string Encoded(const std::string& url)
{
    return QUrl::toPercentEncoding(QString::fromStdString(url)).toStdString();
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a
        // listening server and a usable directory.
        ASSERT_TRUE(m_server.IsListening());
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path());
    }
    void TearDown() override
    {
        platform::SetDataDirForTesting(QString());
        // These settings outlive the test, since GetHttpClient() hands out the shared client.
        // Without the reset, a 300 ms timeout would stay in force for later tests.
        GetHttpClient()->SetTimeouts(CHttpClient::kDefaultConnectTimeoutMs, CHttpClient::kDefaultTotalTimeoutMs);
        GetHttpClient()->SetTrustedCaFile(QString());
        GetHttpClient()->SetMaxAnswerBytes(0);
    }

    struct Result {
        int code;
        std::string body;
        int length;
        int32_t status;
    };
    // A request whose response starts as "untouched" so tests can see
    // whether it was written.
    static Result Request(const std::string& url, bool post = false, const std::string& body = {},
                          bool cookieJar = false, bool json = false, const std::string& header = {})
    {
        // Values that no test server answer produces here: a code of -1, a marker body, a length
        // of 42 and a status of -1.
        Result r{-1, "untouched", 42, -1};
        r.code = GetHttpClient()->HttpRequest(header, url, body, r.body, r.length, post, cookieJar, json, &r.status);
        return r;
    }

    LoopbackHttpServer m_server;
    QTemporaryDir m_data;
};

TEST_F(HttpClientTest, GetAndPostWithJsonBody)
{
    const Result get = Request(m_server.Url("/text"));
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.body, "hello");
    EXPECT_EQ(get.length, 5);
    EXPECT_EQ(get.status, 200);

    // The three bytes in the phone value are one UTF-8 character, so an echo equal to the input
    // shows that no conversion takes place on the way.
    const std::string json = "{\"phone\":\"\xe4\xb8\xad\",\"n\":1}";
    const Result post = Request(m_server.Url("/echo"), true, json, false, true, "X-Token: abc");
    EXPECT_EQ(post.code, 0);
    EXPECT_EQ(post.body, json);

    // The server belongs to this test alone, so its log holds exactly these two requests in the
    // order they were sent.
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("user-agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].headers.at("content-type"), "application/json");
    EXPECT_EQ(requests[1].headers.at("x-token"), "abc");
    EXPECT_EQ(requests[1].body, json);
}

TEST_F(HttpClientTest, BodiesComeBackAsBytes)
{
    // The length is given because the data has a zero byte in the middle; without it the string
    // would end after two bytes.
    const std::string bytes("\xff\xfe\0abc\x80", 7);
    const Result r = Request(m_server.Url("/echo"), true, bytes);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.body, bytes);
    EXPECT_EQ(r.length, 7);
}

TEST_F(HttpClientTest, ErrorStatusIsAFailureThatKeepsTheBody)
{
    for (int status : {400, 404, 500, 503}) {
        const Result r = Request(m_server.Url("/status/" + std::to_string(status)));
        // Unlike a transport failure, an error status still delivers status and body, so callers
        // can read the server's message along with the non-zero code.
        EXPECT_EQ(r.code, CURLE_HTTP_RETURNED_ERROR) << status;
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.body, "status " + std::to_string(status));
    }
    const Result created = Request(m_server.Url("/status/201"));
    EXPECT_EQ(created.code, 0);
}

TEST_F(HttpClientTest, TransportFailuresLeaveTheResponseUntouched)
{
    uint16_t closedPort;
    {
        // The server goes out of scope at once, which leaves a port number that was just in use
        // and has no listener any more.
        LoopbackHttpServer gone;
        closedPort = gone.Port();
    }
    const Result refused = Request("http://127.0.0.1:" + std::to_string(closedPort) + "/text");
    EXPECT_NE(refused.code, 0);
    EXPECT_EQ(refused.body, "untouched");
    EXPECT_EQ(refused.length, 42);

    // A header line may not smuggle in further headers.
    const Result injected = Request(m_server.Url("/text"), false, {}, false, false, "X-A: 1\r\nX-B: 2");
    EXPECT_EQ(injected.code, CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(injected.body, "untouched");

    const Result file = Request("file:///etc/hostname");
    EXPECT_EQ(file.code, CURLE_UNSUPPORTED_PROTOCOL);
    // The log of the plain server is still empty, so the request with the bad header was turned
    // down before anything was sent.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(HttpClientTest, TotalTimeOut)
{
    // The first value limits connecting, the second the whole request. The server waits 5000 ms,
    // so the 300 ms total runs out first.
    GetHttpClient()->SetTimeouts(1000, 300);
    const Result r = Request(m_server.Url("/delay/5000"));
    EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(r.body, "untouched");
}

long PeakResidentKiB()
{
    // On Linux ru_maxrss is the peak in KiB. It never falls, so the difference between two
    // readings is the growth of the peak between them.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Answers far past the limit, with and without a declared length, for a
// request that keeps the body and one that drops it: each fails with the
// size code, the caller's response stays untouched and memory stays flat.
TEST_F(HttpClientTest, AnswersPastTheLimitFail)
{
    // The limit is 1 MiB while each flood offers 268435456 bytes, or 256 MiB.
    constexpr int64_t kLimit = 1024 * 1024;
    GetHttpClient()->SetMaxAnswerBytes(kLimit);
    const long peakBefore = PeakResidentKiB();
    const struct {
        const char* path;
        bool keepBody;
    } cases[] = {
        {"/flood/268435456", true},
        {"/flood/268435456?open", true},
        {"/flood/268435456?open", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string body = "untouched";
        int length = 42;
        // Called directly rather than through Request(), because the last argument, whether to
        // keep the body, has to vary.
        const int code = GetHttpClient()->HttpRequest({}, m_server.Url(c.path), {}, body, length, false, false, false,
                                                      nullptr, c.keepBody);
        EXPECT_EQ(code, CURLE_FILESIZE_EXCEEDED);
        EXPECT_EQ(body, "untouched");
        EXPECT_EQ(length, 42);
    }
    // 64 * 1024 KiB is 64 MiB, a quarter of one flood. Collecting a single full answer before
    // checking its size would break this bound.
    EXPECT_LT(PeakResidentKiB() - peakBefore, 64 * 1024);

    // Up to the limit is fine; a dropped body comes back empty.
    const Result atLimit = Request(m_server.Url("/flood/" + std::to_string(kLimit) + "?open"));
    EXPECT_EQ(atLimit.code, 0);
    // Exactly 1048576 bytes still pass, so the limit itself is an allowed size.
    EXPECT_EQ(atLimit.length, kLimit);
    std::string dropped = "untouched";
    int length = 0;
    EXPECT_EQ(GetHttpClient()->HttpRequest({}, m_server.Url("/text"), {}, dropped, length, false, false, false,
                                           nullptr, false),
              0);
    // A dropped body is not the same as an untouched one: after success the old text is replaced
    // by an empty string.
    EXPECT_EQ(dropped, "");
    GetHttpClient()->SetMaxAnswerBytes(-5);
    // A negative limit selects the default instead of switching the check off.
    EXPECT_EQ(GetHttpClient()->MaxAnswerBytes(), CHttpClient::kDefaultMaxAnswerBytes);
}

TEST_F(HttpClientTest, RedirectRules)
{
    LoopbackHttpServer tls(LoopbackHttpServer::Mode::Tls);
    ASSERT_TRUE(tls.IsListening());
    // Trusts the TLS server for the whole test, so the failing cases fail because of the redirect
    // rules and not because of its certificate.
    GetHttpClient()->SetTrustedCaFile(tls.CaFile());
    // Going from http up to https is followed, but a step from https down to http aborts, even
    // when the chain began with http. The 307 case keeps the POST and its body, so /echo answers
    // with the same text. Targets with the file or ftp scheme are refused, and an endless loop
    // ends with the redirect limit. In the failing cases the response stays untouched.
    const struct {
        std::string url;
        bool post;
        int code;
        std::string body;
    } cases[] = {
        {m_server.Url("/redirect?code=302&to=" + Encoded(m_server.Url("/text"))), false, 0, "hello"},
        {m_server.Url("/redirect?code=301&to=%2Ftext"), false, 0, "hello"},  // relative
        {m_server.Url("/redirect?code=307&to=" + Encoded(m_server.Url("/echo"))), true, 0, "body"},
        {m_server.Url("/redirect?to=" + Encoded(tls.Url("/text"))), false, 0, "hello"},  // up to https
        {tls.Url("/redirect?to=" + Encoded(m_server.Url("/text"))), false, CURLE_ABORTED_BY_CALLBACK, "untouched"},
        {m_server.Url("/redirect?to=" + Encoded(tls.Url("/redirect?to=" + Encoded(m_server.Url("/text"))))), false,
         CURLE_ABORTED_BY_CALLBACK, "untouched"},
        {m_server.Url("/redirect?to=file%3A%2F%2F%2Fetc%2Fhostname"), false, CURLE_UNSUPPORTED_PROTOCOL, "untouched"},
        {m_server.Url("/redirect?to=ftp%3A%2F%2F127.0.0.1%2Fx"), false, CURLE_UNSUPPORTED_PROTOCOL, "untouched"},
        {m_server.Url("/loop"), false, CURLE_TOO_MANY_REDIRECTS, "untouched"},
    };
    for (const auto& c : cases) {
        const Result r = Request(c.url, c.post, "body");
        EXPECT_EQ(r.code, c.code) << c.url;
        EXPECT_EQ(r.body, c.body) << c.url;
    }
    // The https-to-http hop never reached the plain server's /text.
    size_t plainText = 0;
    // Each comparison adds 0 or 1. The 302 and the 301 case account for the two hits.
    for (const auto& request : m_server.Requests())
        plainText += request.path == "/text";
    EXPECT_EQ(plainText, 2u);
}

TEST_F(HttpClientTest, CertificatesAreVerified)
{
    LoopbackHttpServer tls(LoopbackHttpServer::Mode::Tls);
    ASSERT_TRUE(tls.IsListening());
    // Before the server's own authority is set, its certificate must be rejected; the same request
    // succeeds once the file is given.
    const Result untrusted = Request(tls.Url("/text"));
    EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION);
    GetHttpClient()->SetTrustedCaFile(tls.CaFile());
    EXPECT_EQ(Request(tls.Url("/text")).body, "hello");

    // A certificate file that is a pipe, a device or missing fails the call
    // at once, nothing sent; a pipe with no writer never blocks it.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("cert.pem"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader is checked first by itself and then through the client, which must report the bad
    // file rather than fall back to its default certificates.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("none.pem"))}) {
        EXPECT_FALSE(ReadTrustedCertificateFile(path).has_value()) << path.toStdString();
        GetHttpClient()->SetTrustedCaFile(path);
        EXPECT_EQ(Request(tls.Url("/text")).code, CURLE_SSL_CACERT_BADFILE) << path.toStdString();
    }
}

TEST_F(HttpClientTest, CookiesPersistInTheDataDirectory)
{
    const QString path = platform::DataPath(QStringLiteral("cookie.txt"));
    EXPECT_EQ(GetHttpClient()->CookieFilePath(), path);

    EXPECT_EQ(Request(m_server.Url("/setcookie?session=s1"), false, {}, true).code, 0);
    ASSERT_TRUE(QFileInfo::exists(path));
    // Group and others must have no access at all, as the file holds session cookies.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // Read without the jar flag; a later jar request that sets nothing keeps it.
    EXPECT_EQ(Request(m_server.Url("/cookies")).body, "session=s1");
    EXPECT_EQ(Request(m_server.Url("/text"), false, {}, true).code, 0);
    // Sets a second cookie. The following request must show both, so saving merges with the stored
    // cookies instead of replacing them.
    EXPECT_EQ(Request(m_server.Url("/setcookie?lang=en"), true, "x", true).code, 0);
    const std::string both = Request(m_server.Url("/cookies"), false, {}, true).body;
    EXPECT_NE(both.find("session=s1"), std::string::npos) << both;
    EXPECT_NE(both.find("lang=en"), std::string::npos) << both;

    // Requests without the jar flag do not write the file.
    EXPECT_EQ(Request(m_server.Url("/setcookie?temp=1")).code, 0);
    EXPECT_EQ(Request(m_server.Url("/cookies")).body.find("temp"), std::string::npos);
}

TEST_F(HttpClientTest, MultipartUpload)
{
    const QString zipPath = m_data.filePath(QStringLiteral("log123.zip"));
    static const char zipBytes[] = "PK\x03\x04\x00\xff binary";
    // The size comes from the array, less its closing zero, because the data itself contains a
    // zero byte that would end a C string early.
    const QByteArray zip(zipBytes, sizeof zipBytes - 1);
    {
        QFile f(zipPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
    }
    std::string answer = "untouched";
    int length = 0;
    // A text field fills the second member; a file field leaves it empty and gives a path and the
    // name to send. That name, log.zip, differs from log123.zip on disk.
    const std::vector<HttpFormField> fields = {
        {"companyId", "1", {}, {}},
        {"customerNo", "13800000000", {}, {}},
        {"file", {}, zipPath, "log.zip"},
    };
    ASSERT_EQ(GetHttpClient()->PostMultipart(m_server.Url("/echo"), fields, answer, length), 0);
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    const std::string& body = request.body;
    // Looks for the end of the part header, a blank line and then the value, so name and value are
    // proved to belong to the same part.
    const size_t company = body.find("name=\"companyId\"\r\n\r\n1\r\n");
    const size_t customer = body.find("name=\"customerNo\"\r\n\r\n13800000000\r\n");
    const size_t file = body.find("name=\"file\"; filename=\"log.zip\"");
    EXPECT_NE(company, std::string::npos);
    EXPECT_NE(customer, std::string::npos);
    // Must hold before going on, since the position is the starting point for finding the file's
    // bytes.
    ASSERT_NE(file, std::string::npos);
    EXPECT_LT(company, customer);
    EXPECT_LT(customer, file);
    EXPECT_NE(body.find(zip.toStdString(), file), std::string::npos);

    const std::vector<HttpFormField> missing = {{"file", {}, m_data.filePath(QStringLiteral("none.zip")), "log.zip"}};
    answer = "untouched";
    EXPECT_NE(GetHttpClient()->PostMultipart(m_server.Url("/echo"), missing, answer, length), 0);
    EXPECT_EQ(answer, "untouched");
    // Still one request in the log: the upload whose file does not exist fails before it reaches
    // the server.
    EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, ConcurrentRequestsKeepTheirOwnBodies)
{
    std::vector<std::thread> threads;
    // One counter per thread. The threads write to different elements, so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &wrong] {
            for (int i = 0; i < 10; ++i) {
                const std::string body = "thread " + std::to_string(t) + " request " + std::to_string(i);
                // The jar flag is on, so the threads also share the cookie file while their bodies
                // must stay separate.
                const Result r = Request(m_server.Url("/echo"), true, body, true);
                wrong[size_t(t)] += r.code != 0 || r.body != body;
            }
        });
    }
    // Joining first makes the counters complete and readable from this thread.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(HttpClientHelpersTest, ParseQueryString)
{
    // The first of two equal keys wins, so a=1&b&a=2 gives a = 1, and b without a sign gets an
    // empty value. A pair is split at its first equals sign: x=1=2 gives 1=2. Empty pairs are
    // skipped, nothing is percent-decoded, and a value of 300 characters is cut to 257.
    const struct {
        std::string query;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"a=1&b&a=2", {{"a", "1"}, {"b", ""}}},
        {"", {}},
        {"x=1=2&&y=%41+", {{"x", "1=2"}, {"y", "%41+"}}},
        {"k=" + std::string(300, 'v'), {{"k", std::string(257, 'v')}}},
    };
    for (const auto& c : cases) {
        // The old entry must be gone afterwards, which shows that the map is cleared even for an
        // empty query.
        std::map<std::string, std::string> map{{"stale", "1"}};
        EXPECT_EQ(ParseQueryString(map, c.query), c.expected) << c.query;
    }
}

TEST(HttpClientHelpersTest, Utf8ToAnsi)
{
    std::string out = "kept";
    // Empty and null input are both refused, and the output keeps its former text.
    EXPECT_FALSE(CHttpClient::Utf8ToAnsi("", 0, out));
    EXPECT_FALSE(CHttpClient::Utf8ToAnsi(nullptr, 3, out));
    EXPECT_EQ(out, "kept");
    // Seven UTF-8 bytes, two characters of three bytes and an exclamation mark, become five: two
    // bytes for each Chinese character and one for the mark.
    ASSERT_TRUE(CHttpClient::Utf8ToAnsi("\xe4\xb8\xad\xe6\x96\x87!", 7, out));
    EXPECT_EQ(out, "\xd6\xd0\xce\xc4!");
}

}  // namespace
