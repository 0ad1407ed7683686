/*
 * Checks the text made for the browser's print view and the printer's constant readiness.
 */
#include "web/web_printer.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

TEST(WebPrinter, ViewTextKeepsLinesAndPageBreaksAndShowsGlyphs) {
  // The literal is split because F is a hex digit and would otherwise join the \xF8 escape.
  EXPECT_EQ(WebPrinter::viewText("\r\n\r\nRange\r\n60\xF8"
                                 "F\r\n\f\r\n"),
            "\n\nRange\n60\u00B0F\n\f\n");
}

TEST(WebPrinter, IsAlwaysReadyAndTakesEveryByte) {
  WebPrinter printer;
  EXPECT_TRUE(printer.isReady(1));
  EXPECT_TRUE(printer.begin());
  EXPECT_TRUE(printer.put('A'));
  EXPECT_TRUE(printer.end());
}

}  // namespace
}  // namespace zanto
