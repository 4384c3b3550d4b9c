/*
 * Opens web page URLs through the desktop's xdg-open, or prints them to stdout in headless runs.
 * makeBrowser picks the implementation, and both put the URL through isOpenableUrl before they
 * act, so headless runs refuse the same URLs. The objects hold no state, so calls may come in any
 * order.
 */
#include "engine/platform/Browser.h"

#include "base/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace engine {
namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool refused(const std::string& url) {
    if (isOpenableUrl(url))
        return false;
    base::logf("Browser: refusing to open %s\n", url.c_str());
    return true;
}

// Runs before the fork, so a missing program can still be reported to the caller as false. An
// empty PATH entry means the current folder: "/a::/b" tries /a, then ".", then /b.
std::string findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// xdg-open gets the URL as its one argument, no shell involved; the double fork leaves no zombie.
class SystemBrowser final : public Browser {
public:
    bool open(const std::string& url) override {
        if (refused(url))
            return false;
        std::string opener = findInPath("xdg-open");
        if (opener.empty()) {
            base::logf("Browser: xdg-open not found; cannot open %s\n", url.c_str());
            return false;
        }
        // Built before forking, which leaves the children nothing to do but exec or exit.
        char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t child = ::fork();
        if (child < 0) {
            std::perror("Browser: fork");
            return false;
        }
        if (child == 0) {
            if (::fork() == 0) {
                ::execv(argv[0], argv);
                ::_exit(127);
            }
            ::_exit(0);
        }
        // Collects the first child, which exits right after its own fork, so the wait is short and
        // does not last as long as the browser.
        int status = 0;
        ::waitpid(child, &status, 0);
        // True says that the launch was started; the exit status of xdg-open is not collected.
        return true;
    }
};

class PrintingBrowser final : public Browser {
public:
    bool open(const std::string& url) override {
        if (refused(url))
            return false;
        std::printf("Browser: open %s\n", url.c_str());
        // Piped output is buffered in blocks, so without the flush the line could show up much
        // later.
        std::fflush(stdout);
        return true;
    }
};

}  // namespace

bool isOpenableUrl(const std::string& url) {
    std::size_t schemeEnd = startsWith(url, "https://") ? 8 : startsWith(url, "http://") ? 7 : 0;
    if (schemeEnd == 0 || url.size() == schemeEnd)
        return false;
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

std::unique_ptr<Browser> makeBrowser(bool headless) {
    if (headless)
        return std::make_unique<PrintingBrowser>();
    return std::make_unique<SystemBrowser>();
}

}  // namespace engine
