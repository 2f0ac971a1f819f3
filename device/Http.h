#pragma once
// The online service's connection: one blocking POST whose body is written to a memory stream
// and whose reply is read whole into another, and the launch of the desktop's web browser.

#include <memory>
#include <string>

#include "device/J_String.h"
#include "device/Stream.h"

namespace device {

// Where the online service lives: VALMORE_SERVICE_URL from the environment when it is set,
// otherwise the build's default. Always ends in "/".
std::string serviceUrl();

}  // namespace device

// One request to the service. Everything written to the output stream is the body, sent as it
// is; after connect the input stream holds the reply body, empty when the exchange failed.
class HttpConnection {
public:
    static constexpr int POST = 0;

    // The connection is set up before anything is sent: it can only wait this long.
    static constexpr long CONNECT_TIMEOUT_MS = 5000;
    // The whole exchange, connection included, ends after this.
    static constexpr long EXCHANGE_TIMEOUT_MS = 15000;
    // A longer reply is no reply of the service: it is dropped rather than held in memory.
    static constexpr size_t REPLY_LIMIT = 4 * 1024 * 1024;

    DataOutputStream m_dos;  // the request body; nothing until the first write
    DataInputStream m_dis;   // the reply body after connect

    explicit HttpConnection(const J_String& url);
    explicit HttpConnection(const char* url);

    // Every request is a POST with the form content type, so neither changes anything.
    void setRequestMethod(int) {}
    void setRequestProperty(const char*, const char*) {}
    DataOutputStream& openOutputStream() { return m_dos; }
    DataOutputStream& openDataOutputStream() { return m_dos; }
    // Sends the body and reads the whole reply; a body never written sends nothing.
    void connect();
    InputStream& openInputStream() { return m_dis; }
    // A new reader over the same reply, from its first byte.
    DataInputStream openDataInputStream() { return DataInputStream(m_dis); }
    void close() {}

    // The client identification sent with every request, made from the system's version.
    static std::string userAgent();

private:
    std::string m_url;
};

// Opens a browser page; the game calls it with the page's URL.
class IApplication {
public:
    static constexpr int LAUNCH_BROWSER = 1;

    // Opens the first text as a URL in the desktop's web browser without waiting for it.
    // Only http and https addresses are opened; a failure is ignored.
    static void launch(int target, const J_String* texts, int count);
    static void launch(const char* url);
};
