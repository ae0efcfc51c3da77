// The browser page's address read as the command line: the same flags, percent-decoded values,
// and refusals for malformed parts and for flags that name files.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/url_args.h"

namespace ironshift {
namespace {

TEST(UrlArgs, QueryBecomesTheFlags) {
    struct Case {
        const char* query;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"?", {}},
        {"?level=0&autopilot&events&seed=1", {"--level", "0", "--autopilot", "--events", "--seed", "1"}},
        {"level=3", {"--level", "3"}},
        {"?scene=Main%4Denu&&headless=", {"--scene", "MainMenu", "--headless"}},
        {"?set-int=Coins%3D5", {"--set-int", "Coins=5"}},
        {"?scene=a+b", {"--scene", "a b"}},
    };
    for (auto& c : cases) {
        UrlArgs r = argsFromQuery(c.query);
        EXPECT_EQ(r.error, "") << c.query;
        EXPECT_EQ(r.args, c.args) << c.query;
    }
    // The flags mean what they mean on the command line.
    ParseResult parsed = parseOptions(argsFromQuery("?level=2&autopilot&seed=7").args);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(*parsed.options.level, 2);
    EXPECT_TRUE(parsed.options.autopilot);
    EXPECT_EQ(parsed.options.seed, 7u);
}

TEST(UrlArgs, RefusesMalformedPartsAndFileFlags) {
    const char* refused[] = {"?level=%4", "?level=%zz", "?%=1", "?=3", "?--level=1", "?save-dir=/save",
                             "?record=/save/ironshift/progress.db", "?replay=x", "?input=x",
                             "?screenshot=x.png", "?host-classpath=/"};
    for (const char* q : refused) EXPECT_NE(argsFromQuery(q).error, "") << q;
}

}  // namespace
}  // namespace ironshift
