/*
 * Passes the command line to vorrand::trevan::main and returns its result as the exit status.
 */
#include "plugin_scanner.h"

int main(int argc, char** argv) {
  return vorrand::trevan::main(argc, argv);
}
