/*
 * Parses the command line, then runs the game or returns the parser's exit code.
 */
#include "app/wiring/GameApp.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = ParseAppOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  return RunGame(*options);
}
