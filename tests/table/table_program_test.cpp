// A few runs of the real zanto-table: what it writes, its status, and what it links.
#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_files.h"

namespace zanto::test {
namespace {

// Runs the built program through a shell and checks what reaches the terminal streams, with the
// exit status appended as a last line. The run function covers the plain calls, and the tests that
// need a pipe or ldd call commandOutput themselves.
const std::string kProgram = ZANTO_TABLE_PROGRAM;

// The arguments are pasted in before the semicolon, so they may hold redirections. A hung program
// is stopped after 20 seconds.
std::string run(const std::string& arguments) {
  return commandOutput("timeout 20 " + kProgram + " " + arguments + "; echo status $?");
}

TEST(TableProgram, WritesTheWorkedExampleAndExitsZero) {
  const std::string out = run("--bc .5 --weight 150 --velocity 2800 2>&1");
  EXPECT_TRUE(
      out.starts_with("        TYPICAL FIREARM\n"
                      "        Ballistic coefficient .500, 150 grain bullet,  Ingalls "
                      "Tables\n"
                      "        TEMPERATURE: 60°F   PRESSURE: 30\"Hg   ALTITUDE: 0 feet\n"))
      << out;
  EXPECT_NE(out.find("\nTj   0.00   2.51   3.85   3.94   2.68   0.00  -4.21 -10.07 -17.70 -27.24 "
                     "-38.83\n" +
                     std::string(80, '=') + "\nstatus 0\n"),
            std::string::npos)
      << out;
}

TEST(TableProgram, ReadsLoadsFromAPipeAndReportsAFullStandardOutput) {
  EXPECT_EQ(run("-l - -f csv </dev/null 2>&1"),
            "zanto-table: standard input:1: no header line\nstatus 65\n");
  // The order matters: standard error is joined to the captured output first, and only then does
  // standard output go to the full device.
  EXPECT_EQ(run("-b.5 -w150 -v2800 2>&1 >/dev/full"),
            "zanto-table: standard output: write error: No space left on device\nstatus 74\n");
  const std::string csv =
      commandOutput("printf 'bc,weight,velocity\\n.5,150,2800\\n' | timeout 20 " + kProgram +
                    " -l - -f csv; echo status $?");
  EXPECT_TRUE(csv.starts_with("name,bc,corrected_bc,")) << csv;
  EXPECT_TRUE(csv.ends_with(",500,1944,1258,19.93,69.63,19.12,0.644,-38.83,0\r\nstatus 0\n"))
      << csv;
}

TEST(TableProgram, LinksNeitherCursesNorThePrintSpooler) {
  const std::string libraries = commandOutput("ldd " + kProgram + " 2>&1");
  // Proves that ldd did list libraries, without which the two absence checks would pass on any
  // error text.
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("curses"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libcups"), std::string::npos) << libraries;
}

}  // namespace
}  // namespace zanto::test
