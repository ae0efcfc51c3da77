// Opening a library at run time (how the host bridge finds a Java VM): the first candidate that
// has every symbol wins, and a failure names each candidate and what was wrong with it.
#include "platform/services/shared_library.h"

#include <gtest/gtest.h>

namespace ir::test {
namespace {

TEST(SharedLibrary, TakesTheFirstCandidateThatHasEverySymbol) {
    OpenedLibrary lib = openFirstLibrary({"/no/such/libjvm.so", "libc.so.6", "libm.so.6"}, {"malloc", "free"});
    ASSERT_NE(lib.handle, nullptr) << lib.error;
    EXPECT_EQ(lib.path, "libc.so.6");
    ASSERT_EQ(lib.symbols.size(), 2u);
    EXPECT_NE(lib.symbols[0], nullptr);
    EXPECT_NE(lib.symbols[1], nullptr);
}

TEST(SharedLibrary, AFailureNamesEveryCandidateAndTheMissingSymbols) {
    OpenedLibrary lib = openFirstLibrary({"/no/such/libjvm.so", "libc.so.6"}, {"malloc", "JNI_CreateJavaVM"});
    EXPECT_EQ(lib.handle, nullptr);
    EXPECT_NE(lib.error.find("/no/such/libjvm.so"), std::string::npos) << lib.error;
    EXPECT_NE(lib.error.find("libc.so.6: lacks JNI_CreateJavaVM"), std::string::npos) << lib.error;
    EXPECT_EQ(lib.error.find("lacks malloc"), std::string::npos) << lib.error;
}

TEST(SharedLibrary, TheJavaVmIsLookedForUnderJavaHomeFirst) {
    const std::vector<std::string> withHome = jvmLibraryCandidates("/opt/jdk", "/built/libjvm.so");
    ASSERT_GE(withHome.size(), 3u);
    EXPECT_EQ(withHome[0], "/opt/jdk/lib/server/libjvm.so");
    EXPECT_EQ(withHome[1], "/built/libjvm.so");
    EXPECT_EQ(withHome.back(), "libjvm.so");
    const std::vector<std::string> without = jvmLibraryCandidates("", "");
    EXPECT_EQ(without.front(), "/usr/lib/jvm/default-java/lib/server/libjvm.so");
}

}  // namespace
}  // namespace ir::test
