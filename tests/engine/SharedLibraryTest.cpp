// SharedLibrary: a library opened on demand gives its functions, and a missing library or
// function leaves a reason naming it.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "engine/SharedLibrary.h"

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, GivesTheFunctionsOfALibraryOpenedOnDemand) {
  SharedLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.isOpen()) << zlib.error();
  const auto version = zlib.function<decltype(&zlibVersion)>("zlibVersion");
  ASSERT_NE(version, nullptr) << zlib.error();
  EXPECT_STREQ(version(), zlibVersion());
  EXPECT_EQ(zlib.error(), "");
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamedInTheReason) {
  SharedLibrary missing("liblumora-no-such-library.so.9");
  EXPECT_FALSE(missing.isOpen());
  EXPECT_NE(missing.error().find("liblumora-no-such-library.so.9"), std::string::npos) << missing.error();
  EXPECT_EQ(missing.function<void (*)()>("anything"), nullptr);

  SharedLibrary zlib("libz.so.1");
  EXPECT_EQ(zlib.function<void (*)()>("lumora_no_such_function"), nullptr);
  EXPECT_NE(zlib.error().find("libz.so.1 has no lumora_no_such_function"), std::string::npos) << zlib.error();
}

}  // namespace
