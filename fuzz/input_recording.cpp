// Input recordings (--record, --replay): parsed whole or refused with the file and line, and
// a parsed one hands out its events frame by frame without fault.
#include <string>

#include "app/wiring/InputReplay.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  InputReplay replay;
  std::string error;
  if (replay.Parse(fuzz::Text(data, size), "fuzz.rec", error) && !replay.entries().empty()) {
    const long last = replay.entries().back().frame;
    replay.EventsBefore(0);
    replay.EventsBefore(last / 2);
    replay.EventsBefore(last + 1);
  }
  return 0;
}
