/*
 * Checks, from tables of fixed inputs, the two conversions that prepare a report for a page
 * printer: textLayoutOptions picks character pitch, line pitch and margins for a sheet, and
 * printedText turns the report's code-page bytes into UTF-8 text. No spooler or printer is set up.
 * The two tests share no state, and each labels a failure with its own case.
 */
#ifdef ZANTO_HAVE_CUPS

#include "printer/cups/cups_text.h"

#include <string>

#include <gtest/gtest.h>

namespace zanto {
namespace {

TEST(TextLayout, EightyColumnsAndATableFitThePrintableArea) {
  struct Case {
    const char* page;
    // Hundredths of a millimetre: width, height, the two side margins, then top and bottom. 635 is
    // a quarter inch, expected back as 18 points.
    PageArea area;
    JobOptions options;
    // Left empty, the sheet and its declared margins alone decide the layout.
    JobOptions chosen = {};  // the queue's options, the user's among them
  };
  // Letter leaves 8 inches between quarter-inch sides, exactly 80 columns at 10 cpi. A5 leaves
  // 13530, or 5.33 inches, so 80 columns need 15.02 cpi, expected as 15.1: rounding down would
  // wrap the line. Declared margins under 18 points are raised to 18, but the user's own 0 and 9
  // stand.
  const Case cases[] = {
      {"Letter, quarter-inch sides",
       {21590, 27940, 635, 635, 1270, 1270},
       {{"cpi", "10"},
        {"lpi", "6"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "36"},
        {"page-bottom", "36"}}},
      {"A4: 77 columns at 10 to the inch",
       {20990, 29704, 635, 635, 1270, 1270},
       {{"cpi", "12"},
        {"lpi", "7"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "36"},
        {"page-bottom", "36"}}},
      {"Letter, no margins declared",
       {21590, 27940, 0, 0, 0, 0},
       {{"cpi", "10"},
        {"lpi", "6"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "18"},
        {"page-bottom", "18"}}},
      {"Letter, half-inch sides",
       {21590, 27940, 1270, 1270, 1270, 1270},
       {{"cpi", "12"},
        {"lpi", "7"},
        {"page-left", "36"},
        {"page-right", "36"},
        {"page-top", "36"},
        {"page-bottom", "36"}}},
      {"A4 at 4.23 mm, rounded out to whole points",
       {20990, 29704, 423, 423, 423, 423},
       {{"cpi", "12"},
        {"lpi", "7"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "18"},
        {"page-bottom", "18"}}},
      {"A5",
       {14800, 21000, 635, 635, 635, 635},
       {{"cpi", "15.1"},
        {"lpi", "9"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "18"},
        {"page-bottom", "18"}}},
      {"A6",
       {10500, 14800, 635, 635, 635, 635},
       {{"cpi", "22.1"},
        {"lpi", "13"},
        {"page-left", "18"},
        {"page-right", "18"},
        {"page-top", "18"},
        {"page-bottom", "18"}}},
      {"Letter, the user's inch on the left: 80 columns at 10 would wrap",
       {21590, 27940, 635, 635, 1270, 1270},
       {{"cpi", "12"},
        {"lpi", "7"},
        {"page-left", "72"},
        {"page-right", "18"},
        {"page-top", "36"},
        {"page-bottom", "36"}},
       {{"copies", "1"}, {"page-left", "72"}}},
      {"Letter, the user's margins narrower than the driver's, and one not a number",
       {21590, 27940, 635, 635, 1270, 1270},
       {{"cpi", "10"},
        {"lpi", "6"},
        {"page-left", "18"},
        {"page-right", "0"},
        {"page-top", "9"},
        {"page-bottom", "36"}},
       {{"page-right", "0"}, {"page-top", "9"}, {"page-left", "wide"}}},
  };
  // Whole option sets are compared, so handing back the user's copies would fail too.
  for (const Case& c : cases) EXPECT_EQ(textLayoutOptions(c.area, c.chosen), c.options) << c.page;
}

TEST(PrintedText, GlyphsInUtf8AndNoFormFeedAtTheEnd) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The space after \xF8 matters: an F directly behind it would be read as another hex digit.
  const Case cases[] = {
      {"60\xF8 F\r\n", "60° F\r\n"},
      {"table\r\n\r\n\r\n", "table\r\n\r\n\r\n"},  // the first table of a page
      {"table\r\n\f\r\n", "table\r\n"},            // the second
      {"table\r\n\f", "table\r\n"},
      {"one\r\n\ftwo\r\n", "one\r\n\ftwo\r\n"},  // a page break inside stays
      {"\f\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printedText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
