#ifdef ZANTO_HAVE_CUPS

#include "printer/cups/cups_library.h"

#include <cups/cups.h>

#include "printer/cups/printer_cups.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

// A library that is not there, and one that is but is not the spooler's.
TEST(CupsLibrary, UnusableLibraryIsNotReadyAndSaysNothing) {
  for (const char* name : {"libzanto-no-such-spooler.so.2", "libm.so.6"}) {
    SCOPED_TRACE(name);
    CupsOptions options;
    options.library = name;
    Printer cups = makeCupsPrinter(options);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cups.port->isReady(1));
    EXPECT_TRUE(cups.sink->begin());
    EXPECT_TRUE(cups.sink->put('x'));
    EXPECT_FALSE(cups.sink->end());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loadCupsLibrary(name), nullptr);
  }
  const CupsLibrary* lib = loadCupsLibrary();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(loadCupsLibrary(), lib);  // loaded once, kept
  // The functions are the very ones this test links.
  EXPECT_EQ(lib->getOption, &cupsGetOption);
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
