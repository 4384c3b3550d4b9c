#pragma once
#include <memory>
#include <string>

namespace engine {

// Opens web pages in the system browser.
class Browser {
public:
    virtual ~Browser() = default;
    // Only http and https URLs without spaces or control characters are opened; false otherwise.
    virtual bool open(const std::string& url) = 0;
};

bool isOpenableUrl(const std::string& url);

// Headless: prints the URL instead of starting a browser.
std::unique_ptr<Browser> makeBrowser(bool headless);

}  // namespace engine
