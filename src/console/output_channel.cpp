/*
 * Sends text either to the console's screen, which does its own layout, or byte by byte to a
 * printer, whose column is counted here. On the printer path, writing, line ends and tabs all go
 * through sendByte, which keeps the column, and sendRaw, which begins the session with the first
 * byte. Channels owns the open channels and, as it closes them, gathers printer failures into one
 * flag that outlives them until takePrinterFailure reads and clears it.
 */
#include "console/output_channel.h"

#include <string>
#include <utility>

#include "console/console.h"
#include "state/output_device.h"

namespace zanto {

namespace {

constexpr int kChannelWidth = 80;
constexpr std::uint8_t kCarriageReturn = 0x0D, kLineFeed = 0x0A, kBackspaceByte = 0x08;

}  // namespace

OutputChannel::OutputChannel(Console* console, PrinterSink* printer)
    : console_(console), printer_(printer) {}

int OutputChannel::position() const {
  // The screen's column counts from 1, the position from 0; with a wrap pending, column 81 gives
  // 80.
  return printer_ ? position_ : console_->screen().column() - 1;
}

void OutputChannel::writeText(std::string_view text, bool fit) {
  if (!printer_) {
    console_->writeText(text, fit);
    return;
  }
  const auto room = static_cast<std::size_t>(kChannelWidth - position_);
  // At position 75 a text of five characters still fits, while one of six starts a new line.
  if (fit && position_ != 0 && text.size() > room) lineEnd();
  for (const char c : text) sendByte(static_cast<std::uint8_t>(c));
}

void OutputChannel::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void OutputChannel::lineEnd() {
  if (printer_) sendByte(kCarriageReturn);
  else console_->screen().lineEnd();
}

void OutputChannel::tabTo(int column) {
  // Column 85 becomes 5; 160 becomes 0, which the next line raises to 1.
  if (column > kChannelWidth) column %= kChannelWidth;
  if (column < 1) column = 1;
  if (position() > column - 1) lineEnd();
  const int blanks = column - 1 - position();
  if (blanks > 0) writeText(std::string(static_cast<std::size_t>(blanks), ' '), false);
}

void OutputChannel::close() {
  // A channel that sent nothing began no session, so it has none to end.
  if (begun_ && !printer_->end()) failed_ = true;
  begun_ = false;
}

// The printer's own line discipline: every CR gets its LF, and a full line
// ends by itself.
void OutputChannel::sendByte(std::uint8_t byte) {
  sendRaw(byte);
  if (byte == kCarriageReturn) {
    sendRaw(kLineFeed);
    position_ = 0;
  } else if (byte >= 0x20) {
    if (++position_ == kChannelWidth) sendByte(kCarriageReturn);
  } else if (byte == kBackspaceByte && position_ > 0) {
    --position_;
  }
}

// Once the printer has refused a byte nothing more is sent, so a dead
// printer costs one time-out, not one per byte.
void OutputChannel::sendRaw(std::uint8_t byte) {
  if (failed_) return;
  if (!begun_) {
    if (!printer_->begin()) {
      failed_ = true;
      return;
    }
    begun_ = true;
  }
  if (!printer_->put(byte)) failed_ = true;
}

Channels::Channels(Console& console, PrinterSink& printer) : console_(console), printer_(printer) {
  console_.setChannelCloser([this] { closeAllChannels(); });
}

Channels::~Channels() {
  // The closer captures this, so it must not outlive the object.
  console_.setChannelCloser({});
}

OutputChannel& Channels::openChannel(std::string_view device) {
  if (device == kScreenDevice) {
    open_.push_back(std::make_unique<OutputChannel>(&console_, nullptr));
  } else if (device == kPrinterDevice) {
    open_.push_back(std::make_unique<OutputChannel>(nullptr, &printer_));
  } else {
    throw IllegalFunctionCall("OPEN \"" + std::string(device) + "\"");
  }
  return *open_.back();
}

void Channels::closeAllChannels() {
  for (const auto& channel : open_) {
    channel->close();
    if (channel->onPrinter() && channel->failed()) printerFailed_ = true;
  }
  // References returned by openChannel end here; until then the pointers keep them valid while
  // open_ grows.
  open_.clear();
}

bool Channels::takePrinterFailure() {
  return std::exchange(printerFailed_, false);
}

}  // namespace zanto
