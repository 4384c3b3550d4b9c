#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks, for the test servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace commandtest {

struct Listening {
    int fd = -1;
    int port = 0;
};

inline Listening listenOnLoopback(int backlog) {
    Listening l;
    l.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(l.fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &len);
    l.port = ntohs(a.sin_port);
    return l;
}

}  // namespace commandtest
