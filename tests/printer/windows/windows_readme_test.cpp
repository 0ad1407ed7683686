// The zip's README.txt names the printer this build prints to, as the exe
// reads the setting it was built with.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "printer/windows/windows_printer_setup.h"

namespace zanto {
namespace {

// The README is read in binary, so CR LF line ends reach the test as they are. Dropping each CR
// lets the search below join two lines with a bare \n, whichever line ends the file has.
std::string withoutCarriageReturns(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != '\r') out += c;
  return out;
}

TEST(WindowsReadme, SaysWhereThisBuildPrints) {
  std::ifstream in(ZANTO_BINARY_DIR "/zip/README.txt", std::ios::binary);
  ASSERT_TRUE(in) << "no zip/README.txt: the windows-zip target makes it";
  const std::string readme = withoutCarriageReturns(
      {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  const std::string setting = ZANTO_PRINTER;
  const WindowsPrinterChoice choice = windowsPrinterChoice(setting);
  std::string goes;
  switch (choice.kind) {
    case WindowsPrinterKind::lpt1ThenDefault:
      goes = "LPT1 when it opens at the Print, else the Windows default printer";
      break;
    case WindowsPrinterKind::defaultPrinter: goes = "the Windows default printer"; break;
    case WindowsPrinterKind::namedPrinter: goes = "the Windows printer " + choice.name; break;
    case WindowsPrinterKind::deviceOrFile: goes = choice.name + ", the device of that name"; break;
    case WindowsPrinterKind::none:
      goes = "no printer: Print always answers \"* Cannot Print *\"";
      break;
  }
  // The newline and indent in front and the newline behind hold the setting to a whole line, so
  // LPT1 does not pass for LPT12. The end of the second line is left open, so more text may follow
  // goes.
  EXPECT_NE(readme.find("\n    ZANTO_PRINTER=" + setting + "\n    Print goes to " + goes),
            std::string::npos)
      << "README.txt does not say that Print goes to " << goes << ":\n"
      << readme;
  // Holds for the whole file, so the setting itself must have no @ in it either.
  EXPECT_EQ(readme.find('@'), std::string::npos) << "a setting was left unfilled:\n" << readme;
}

}  // namespace
}  // namespace zanto
