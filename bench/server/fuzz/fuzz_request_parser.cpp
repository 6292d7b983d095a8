// libFuzzer target: arbitrary bytes into the HTTP request parser, fed whole and in pieces.
#include <cstddef>
#include <cstdint>

#include "server/http/request_parser.h"

// Sends the same bytes through a fresh parser twice, first offered whole, then at most 7 at a
// time: 20 bytes can arrive as 7, 7 and 6.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  server::ParserLimits limits;
  limits.maxBodyBytes = 4096;
  limits.maxHeaderBytes = 4096;
  const char* bytes = reinterpret_cast<const char*>(data);
  for (size_t step : {size, size_t{7}}) {
    server::RequestParser parser(limits);
    size_t pos = 0;
    while (pos < size) {
      size_t used = parser.Feed(bytes + pos, std::min(step ? step : 1, size - pos));
      pos += used;
      if (parser.GetState() == server::RequestParser::State::kHeadComplete) {
        // Goes round again even when used is 0, which the test below would take for a stall.
        parser.Admit();
        continue;
      }
      if (parser.GetState() == server::RequestParser::State::kComplete) {
        server::Request request = parser.TakeRequest();
        (void)request.Query("auth");
        // Bytes left over are then parsed as the next request.
        parser.Reset();
      } else if (parser.GetState() == server::RequestParser::State::kError || used == 0) {
        break;
      }
    }
  }
  return 0;
}
