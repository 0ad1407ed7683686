/*
 * Looks for the IPP part inside buffered HTTP bytes: one function finds where a message's body
 * begins, and the other uses it to read a request's operation code.
 */
#include "printer/support/ipp_stream.h"

namespace zanto {

std::optional<std::size_t> ippStart(std::string_view message) {
  const std::size_t end = message.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t body = end + 4;
  if (message.substr(0, end).find("chunked") != std::string_view::npos) {
    const std::size_t line = message.find("\r\n", body);
    if (line == std::string_view::npos) return std::nullopt;
    body = line + 2;
  }
  return body;
}

std::optional<RequestOperation> nextRequestOperation(std::string_view request) {
  const std::size_t at = request.find("POST ");
  if (at == std::string_view::npos) return std::nullopt;
  const std::optional<std::size_t> ipp = ippStart(request.substr(at));
  // Two version bytes and two code bytes must have arrived; used counts from the view's start,
  // including whatever came before the POST.
  if (!ipp || request.size() < at + *ipp + 4) return std::nullopt;
  const std::size_t code = at + *ipp + 2;
  return RequestOperation{(static_cast<unsigned char>(request[code]) << 8) |
                              static_cast<unsigned char>(request[code + 1]),
                          code + 2};
}

}  // namespace zanto
