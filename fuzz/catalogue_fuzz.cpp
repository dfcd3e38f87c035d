// A translation catalogue (.mo): the loader refuses what is not one with
// "<file>: what" on one line and keeps the words it had; what it accepts is
// looked up as the front end does for every text it draws, and the input also
// serves as a text to shape and as a translated format to fill.
#include <string>

#include "fuzz_support.h"
#include "platform/engine/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::Scratch() + "/parking.mo";
  fuzz::WriteFile(path, bytes);
  eng::Catalogue c;
  std::string err;
  if (!c.Load(path, err)) {
    if (err.rfind(path + ": ", 0) != 0 || err.find('\n') != std::string::npos) fuzz::Fail("catalogue message: " + err);
    if (!c.empty()) fuzz::Fail("a refused catalogue left words behind");
  }
  for (const char* text : {"PLAY", "LEVEL 5", "TIME 1:05.3", "Gear: drive: E", "SOUND: OFF", "100%", ""})
    (void)c.Translate(text);
  // The input as a shown text and as a translation's format.
  std::vector<std::string> numbers;
  const std::string shape = eng::TextShape(bytes, &numbers);
  // A text without numbers is its own shape; one with numbers comes back whole.
  if (!numbers.empty() && eng::FillList(shape, numbers) != bytes) fuzz::Fail("shape and fill do not undo each other");
  (void)eng::FillList(bytes, {"1", "2.5"});
  (void)c.Translate(bytes);
  return 0;
}
