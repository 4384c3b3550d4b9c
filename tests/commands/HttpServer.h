/*
 * Gives tests of HTTP clients a real peer whose answers they choose by path. The constructor opens
 * the socket and starts the acceptor thread, which hands each connection to its own thread; that
 * one reads one request, stores it, replies and closes. The mutex guards the stored requests and
 * the release flag, while the stop flag is atomic because the accept loop reads it without the
 * lock. The destructor stops and joins every thread before it closes the listening socket.
 */
#pragma once
// A small HTTP/1.1 server for tests on 127.0.0.1 over real sockets, one thread a connection. It
// records each request and answers by path:
//   /echo       200 with "<METHOD> <target> <body>"
//   /ok         200 with the text set in `okText`
//   /missing    404
//   /hang       no answer until the server stops or `release()` is called (then 200 "late")
//   /redirect?n 302 to /redirect?n-1, and to /ok at 0 (n + 1 redirects); /toftp 302 to an ftp:// address
//   /big        200 with `bigSize` bytes
//   /status?n   status n with "s"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackSocket.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace commandtest {

class HttpServer {
public:
    struct Request {
        std::string method, target, contentType, body;
    };

    HttpServer() {
        // The socket already listens when the constructor returns, so a client may connect at once
        // and waits in the backlog until the acceptor reaches it.
        const Listening l = listenOnLoopback(64);
        listen_ = l.fd;
        port_ = l.port;
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~HttpServer() {
        // Set before release(), so that a waiting /hang wakes to see the stop and closes without
        // sending "late".
        stopping_ = true;
        release();
        acceptor_.join();
        // Only the acceptor adds to this vector, so it can be walked without a lock once that
        // thread is joined.
        for (auto& t : connections_) t.join();
        ::close(listen_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy taken under the lock, so the caller can walk it while further requests
    // arrive.
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Lasts for the server's lifetime: the flag is not set back, so a later /hang answers at once.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

    // The connection threads read this and `bigSize` without the lock, so set them before sending
    // the request that uses them.
    std::string okText = "안녕";
    std::size_t bigSize = 0;

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms limit lets the loop notice the stop flag; a bare accept() would block
            // until another client came.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Matches the name exactly, case included, and gives "" when it is absent. The last header has
    // no "\r\n" after it, since the head was cut there; the huge count that results makes substr
    // run to the end.
    static std::string header(const std::string& head, const std::string& name) {
        const std::string key = "\r\n" + name + ": ";
        auto at = head.find(key);
        if (at == std::string::npos) return {};
        at += key.size();
        return head.substr(at, head.find("\r\n", at) - at);
    }

    bool readRequest(int fd, Request& r) {
        std::string data;
        char buf[4096];
        size_t end = std::string::npos;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, n);
        }
        const std::string head = data.substr(0, end);
        // For "POST /echo HTTP/1.1" the spaces are at 4 and 10, so the target is the 5 characters
        // from 5: "/echo".
        const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        r.method = head.substr(0, sp1);
        r.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
        r.contentType = header(head, "Content-Type");
        const std::string length = header(head, "Content-Length");
        const size_t want = length.empty() ? 0 : std::stoul(length);
        // The recv that completed the head may have brought part of the body too; the loop below
        // fetches only what Content-Length still lacks.
        r.body = data.substr(end + 4);
        while (r.body.size() < want) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            r.body.append(buf, n);
        }
        return true;
    }

    static void reply(int fd, int status, const std::string& body, const std::string& extra = "") {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
        size_t sent = 0;
        while (sent < text.size()) {
            // send() may take only part of a large body, hence the loop. MSG_NOSIGNAL turns a
            // client that hung up into an error return instead of a SIGPIPE that would end the
            // test process.
            ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += n;
        }
    }

    void serve(int fd) {
        Request r;
        if (readRequest(fd, r)) {
            {
                std::lock_guard lock(mutex_);
                // Stored before the reply goes out, so a test that has its answer also finds the
                // request in requests().
                requests_.push_back(r);
            }
            const std::string path = r.target.substr(0, r.target.find('?'));
            const std::string query = r.target.find('?') == std::string::npos ? "" : r.target.substr(r.target.find('?') + 1);
            if (path == "/echo") reply(fd, 200, r.method + " " + r.target + " " + r.body);
            else if (path == "/ok") reply(fd, 200, okText);
            else if (path == "/missing") reply(fd, 404, "no");
            else if (path == "/big") reply(fd, 200, std::string(bigSize, 'x'));
            else if (path == "/status") reply(fd, std::stoi(query), "s");
            else if (path == "/toftp") reply(fd, 302, "", "Location: ftp://127.0.0.1/file\r\n");
            else if (path == "/redirect") {
                const int n = query.empty() ? 0 : std::stoi(query);
                reply(fd, 302, "", "Location: " + (n > 0 ? "/redirect?" + std::to_string(n - 1) : std::string("/ok")) + "\r\n");
            } else if (path == "/hang") {
                std::unique_lock lock(mutex_);
                // The wait gives up the mutex, so other connections can still store requests and
                // release() can set the flag.
                wake_.wait(lock, [this] { return released_ || stopping_.load(); });
                lock.unlock();
                if (!stopping_) reply(fd, 200, "late");
            } else reply(fd, 500, "");
        }
        ::close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    std::vector<Request> requests_;
};

}  // namespace commandtest
