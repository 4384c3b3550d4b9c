/*
 * Checks which URLs may be opened, what the headless browser and message box print, and how the
 * system browser starts its helper program. The last case puts a fake xdg-open first in PATH,
 * which records its arguments in a file for comparison.
 */
#include "engine/platform/Browser.h"
#include "engine/platform/MessageBox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "TempFolder.h"
#include "engine/platform/FileUtils.h"

using testing_support::TempFolder;

TEST(Browser, OnlyHttpAndHttpsUrlsAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme must be lower case, stand at the very start and be followed by something. Spaces
    // and line breaks are refused, and so is a leading dash, which a program could read as an
    // option.
    const Case cases[] = {
        {"https://example.org/page?a=1&b=2", true},
        {"http://example.org", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"HTTPS://example.org", false},
        {"-https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::isOpenableUrl(c.url), c.openable) << c.url;
}

TEST(Browser, HeadlessPrintsTheUrl) {
    auto browser = engine::makeBrowser(true);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(browser->open("https://example.org/x"));
    EXPECT_FALSE(browser->open("file:///etc/passwd"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("https://example.org/x"), std::string::npos);
    // A refused URL must not be printed either.
    EXPECT_EQ(out.find("passwd"), std::string::npos);
}

TEST(Browser, SystemBrowserPassesTheUrlAsOneArgumentWithoutAShell) {
    TempFolder tmp;
    std::string opener = tmp.path("xdg-open");
    std::string record = tmp.path("args");
    // The script writes the argument count and each argument, all followed by a bar. It writes to
    // a side file and renames it, so the reader below cannot meet a half-written record.
    testing_support::writeText(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " + record + ".part && mv " +
                                           record + ".part " + record + "\n");
    ::chmod(opener.c_str(), 0755);
    std::string savedPath = std::getenv("PATH");
    setenv("PATH", (tmp.path() + ":" + savedPath).c_str(), 1);

    // A shell would run the touch command in this text and create the file checked at the end.
    // ${IFS} takes the place of a space, which the URL check refuses.
    std::string url = "https://example.org/$(touch${IFS}" + tmp.path("pwned") + ");x=`id`&y='1'";
    bool opened = engine::makeBrowser(false)->open(url);
    // Restored before the assertion, which could otherwise leave the test with the changed PATH.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(opened);

    // The helper may still be running when open returns, so its record is waited for.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!engine::FileUtils::readFile(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(engine::FileUtils::readFile(record), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(tmp.path("pwned")));
}

TEST(MessageBox, HeadlessPrintsTitleAndText) {
    auto box = engine::makeMessageBox(true);
    testing::internal::CaptureStdout();
    box->show("효과음의 아이디가 지정되지 않았습니다. \n파일명 : a.ogg", "게임");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("게임"), std::string::npos);
    EXPECT_NE(out.find("파일명 : a.ogg"), std::string::npos);
}
