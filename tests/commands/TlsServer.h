/*
 * Lets tests check how a client treats a certificate it has no reason to trust. The constructor
 * builds the key, certificate and context, then starts a single thread that accepts, shakes hands,
 * answers and closes, one client after another. Comparing the two counters tells a client that
 * never connected from one that broke off during the handshake. The counters are atomic because
 * the test reads them while that thread runs.
 */
#pragma once
// An https server for tests on 127.0.0.1 with a certificate it signs itself, made at start: no
// store trusts it. It takes one connection at a time, counts the handshakes that began and those
// that succeeded, and answers every request that gets through with 200 "secret".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LoopbackSocket.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <string>
#include <thread>

namespace commandtest {

class TlsServer {
public:
    TlsServer() {
        ctx_ = SSL_CTX_new(TLS_server_method());
        key_ = EVP_EC_gen("P-256");
        cert_ = selfSigned(key_);
        SSL_CTX_use_certificate(ctx_, cert_);
        SSL_CTX_use_PrivateKey(ctx_, key_);

        const Listening l = listenOnLoopback(8);
        listen_ = l.fd;
        port_ = l.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~TlsServer() {
        stopping_ = true;
        // The thread uses the context until it ends, so the join comes before the frees. The
        // context holds its own references to certificate and key, so all three are released here.
        thread_.join();
        ::close(listen_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
        SSL_CTX_free(ctx_);
    }

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    int handshakesBegun() const { return begun_; }
    int handshakesDone() const { return done_; }

private:
    static X509* selfSigned(EVP_PKEY* key) {
        X509* cert = X509_new();
        // The field counts from zero, so 2 means X.509 version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Offsets in seconds from now: valid from an hour ago until an hour ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // The issuer equal to the subject is what makes it self-signed. `name` belongs to the
        // certificate and is not freed.
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        // Signing comes last because the signature covers the fields set above.
        X509_sign(cert, key, EVP_sha256());
        return cert;
    }

    void serve() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            // A silent client would otherwise hold the only thread, and with it the destructor's
            // join; each blocking read gives up after 2 s.
            timeval limit{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            // Counted on accept, before any TLS byte is read.
            ++begun_;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            // A client that refuses the certificate breaks off before its Finished message, so
            // this fails and `done_` stays as it was.
            if (SSL_accept(ssl) == 1) {
                ++done_;
                char buf[4096];
                (void)SSL_read(ssl, buf, sizeof buf);
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
                SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
                SSL_shutdown(ssl);
            }
            // SSL_set_fd leaves the descriptor with the caller, so it is closed separately.
            SSL_free(ssl);
            ::close(fd);
        }
    }

    SSL_CTX* ctx_ = nullptr;
    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> begun_{0}, done_{0};
    std::thread thread_;
};

}  // namespace commandtest
