// The course files of the stage generator: parsed or refused with a CourseError.
#include "app/stage-gen/CourseSpec.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  try {
    CourseSpec::Parse(fuzz::Text(data, size), "fuzz-course.json");
  } catch (const CourseError&) {
  }
  return 0;
}
