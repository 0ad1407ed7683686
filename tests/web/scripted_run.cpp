// Runs the calculator as the page runs it (its exit screen names the page's
// Help) on the scripted backend with the keys read from standard input (each
// byte a character key; a NUL byte and the next one a key without a character,
// by its scan code) and prints, as JSON, the last screen's 25 rows and each
// printed table as the text the browser's print view is made from.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "testing/scripted_backend.h"
#include "web/web_contact.h"
#include "web/web_printer.h"

namespace {

// Always ready, as the browser's printer is; keeps each table (session) apart.
class SessionPrinter : public zanto::PrinterPort, public zanto::PrinterSink {
 public:
  bool isReady(int) override { return true; }
  bool begin() override {
    sessions.emplace_back();
    return true;
  }
  bool put(std::uint8_t byte) override {
    sessions.back() += static_cast<char>(byte);
    return true;
  }
  bool end() override { return true; }

  std::vector<std::string> sessions;
};

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main() {
  const std::string input{std::istreambuf_iterator<char>(std::cin), {}};
  zanto::ScriptedBackend script;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\0' && i + 1 < input.size()) {
      script.key(zanto::extendedKey(static_cast<std::uint8_t>(input[++i])));
    } else {
      script.key(zanto::charKey(static_cast<std::uint8_t>(input[i])));
    }
  }
  SessionPrinter printer;
  zanto::Console console(script, script);
  int status = -1;
  try {
    status = zanto::runProgram(console, printer, printer, zanto::webContactLines());
  } catch (const zanto::ScriptExhausted&) {
    // The usual end: the program waits for a key the script does not have.
  }
  std::string rows;
  for (int row = 1; row <= zanto::kScreenRows; ++row) {
    rows +=
        (row > 1 ? "," : "") + jsonString(zanto::cp437ToUtf8Glyphs(console.screen().rowText(row)));
  }
  std::string tables;
  for (const std::string& session : printer.sessions)
    tables += (tables.empty() ? "" : ",") + jsonString(zanto::WebPrinter::viewText(session));
  std::printf("{\"status\":%d,\"rows\":[%s],\"printed\":[%s]}\n", status, rows.c_str(),
              tables.c_str());
}
