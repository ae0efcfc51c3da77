// Opening web addresses: only http and https, as one well-formed address; everything else is
// logged and refused. Tests never launch the desktop's opener.
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/services/services_fixture.h"

namespace ir::test {
namespace {

class OpenUrlTest : public ServicesTest {};

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesAreAccepted) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/terms?lang=zh#top", true},
        {"https://example.org/%E9%9A%90%E7%A7%81", true},
        {"", false},
        {"example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"http:example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"https://example.org/;$(id)&`id`", true},  // harmless: no shell ever sees it
        {"https://例子.org", false},                      // raw non-ASCII must be encoded
        {"-https://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        clearOpenedUrls();
        logs.clear();
        EXPECT_EQ(openUrl(c.url), c.accepted);
        EXPECT_EQ(openedUrls(), c.accepted ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(logs.count(LogLevel::Error, "refused"), c.accepted ? 0 : 1);
    }
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

// The opener gets the address as its one argument, exactly as given: no shell splits or
// expands it.
TEST_F(OpenUrlTest, TheOpenerIsStartedWithTheAddressAsItsOnlyArgument) {
    const auto recorder = dir / "opener.sh";
    const auto record = dir / "argv.txt";
    std::filesystem::create_directories(dir);
    {
        std::ofstream script(recorder);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".tmp'\n"
               << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    setUrlOpener(recorder.string());
    setLaunchUrls(true);
    const std::string url = "https://example.org/;$(id)&`id`|x";
    EXPECT_TRUE(openUrl(url));
    EXPECT_FALSE(openUrl("file:///etc/passwd"));
    setLaunchUrls(false);
    setUrlOpener({});
    // Wait for the child to finish writing (bounded; the script takes milliseconds).
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::string argc, argv1;
    std::getline(in, argc);
    std::getline(in, argv1);
    EXPECT_EQ(argc, "1");
    EXPECT_EQ(argv1, url);
}

}  // namespace
}  // namespace ir::test
