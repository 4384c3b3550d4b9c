#pragma once
// The digest by which the tool and the player compare a file: the base64 form (standard alphabet,
// padded) of the 32-character lower-case hexadecimal MD5 of the file's bytes, 44 characters.
#include <memory>
#include <string>
#include <string_view>

namespace boot {

// Fed in pieces, so that a large file is digested over several passes.
class FileDigest {
public:
    FileDigest();
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    void update(const void* data, size_t size);
    // The digest of everything fed so far; the object is spent afterwards.
    std::string finish();

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

std::string digestOf(std::string_view bytes);
std::string base64Encode(std::string_view bytes);

}  // namespace boot
