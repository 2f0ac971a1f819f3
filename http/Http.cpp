#include "http/Http.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The reply as curl hands it over, and whether it outgrew the limit.
struct Reply {
    std::vector<int8_t> bytes;
    bool tooLong = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    const size_t n = size * count;
    if (reply->bytes.size() + n > HttpConnection::REPLY_LIMIT) {
        reply->tooLong = true;
        return 0;  // ends the transfer
    }
    reply->bytes.insert(reply->bytes.end(), data, data + n);
    return n;
}

// The library is set up once for the whole program.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string urlOf(const J_String& s) {
    const std::vector<int8_t>& b = s.getBytes();
    return std::string(b.begin(), b.end());
}

bool isWebAddress(const char* url) {
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

}  // namespace

namespace device {

std::string serviceUrl() {
    const char* env = std::getenv("VALMORE_SERVICE_URL");
    std::string url = env != nullptr && env[0] != '\0' ? env : VALMORE_SERVICE_URL;
    // The pages and exchanges are paths below the base.
    if (url.back() != '/') url += '/';
    return url;
}

}  // namespace device

HttpConnection::HttpConnection(const J_String& url) : m_url(urlOf(url)) {}

HttpConnection::HttpConnection(const char* url) : m_url(url != nullptr ? url : "") {}

// The format names the system the way the service's logs expect; the numbers are this
// system's kernel version and the text its name.
std::string HttpConnection::userAgent() {
    int major = 0, minor = 0, build = 0;
    const char* name = "";
    struct utsname u {};
    if (uname(&u) == 0) {
        std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
        name = u.sysname;
    }
    char text[128];
    std::snprintf(text, sizeof text, "Windows %d.%d %d %s", major, minor, build, name);
    return text;
}

// Sends the body with the form content type and reads the reply whole. Any failure, a
// time-out or a cancel included, leaves the reply empty. The transfer is driven step by step
// so that a cancel is seen between the steps.
void HttpConnection::connect(const std::atomic<bool>* cancel) {
    m_dis = DataInputStream(std::vector<int8_t>());
    if (!m_dos.m_ca) return;
    initCurl();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return;
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        curl_easy_cleanup(curl);
        return;
    }
    const std::vector<int8_t>& body = *m_dos.m_ca;
    const std::string agent = userAgent();
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue" round trip before a large body.
    headers = curl_slist_append(headers, "Expect:");
    Reply reply;
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, CONNECT_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, EXCHANGE_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_multi_add_handle(multi, curl);
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        if (cancel != nullptr && cancel->load()) break;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running == 0) {
            int left = 0;
            const CURLMsg* msg = curl_multi_info_read(multi, &left);
            rc = msg != nullptr && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_RECV_ERROR;
            break;
        }
        // Waits for the network, but never longer than the cancel flag may go unseen.
        if (curl_multi_poll(multi, nullptr, 0, CANCEL_POLL_MS, nullptr) != CURLM_OK) break;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || reply.tooLong) return;
    m_dis = DataInputStream(reply.bytes);
}

HttpExchange::HttpExchange(std::string url, std::vector<int8_t> body)
    : m_thread([this, url = std::move(url), body = std::move(body)] {
          HttpConnection c(url.c_str());
          c.openOutputStream().write(body);
          c.connect(&m_cancel);
          DataInputStream in = c.openDataInputStream();
          if (in.m_ca) m_reply = *in.m_ca;
          m_done.store(true, std::memory_order_release);
      }) {}

HttpExchange::~HttpExchange() {
    cancel();
    m_thread.join();
}

bool IApplication::launch(int, const J_String* texts, int count) {
    if (texts == nullptr || count < 1) return false;
    return launch(urlOf(texts[0]).c_str());
}

// Starts the desktop's opener without a shell, so nothing in the address is ever run as a
// command; a thread of its own collects the finished opener.
bool IApplication::launch(const char* url) {
    if (url == nullptr || !isWebAddress(url)) return false;
    std::string arg = url;
    char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::unique_ptr<HttpConnection> Connector::open(const J_String& url, int, int) {
    return std::make_unique<HttpConnection>(url);
}
