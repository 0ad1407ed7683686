// The IPP messages in the bytes a client and a print server exchange over
// HTTP, as the loopback fixtures in front of a real server read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zanto {

// Where the IPP message of an HTTP message starts, once its headers are
// whole: after the headers, and after the first chunk's size when chunked.
std::optional<std::size_t> ippStart(std::string_view message);

// The operation of the next request in the client's bytes (a request starts
// with its method; the operation code follows the IPP version), and how many
// bytes up to the code's end; nothing while the code has not come yet.
struct RequestOperation {
  int operation;
  std::size_t used;
};
std::optional<RequestOperation> nextRequestOperation(std::string_view request);

}  // namespace zanto
