/* A small example project for Tarveno: prints a greeting. */
#include <stdio.h>

#include "hello.h"

int main(void) {
  printf("%s\n", greeting());
  return 0;
}

const char *greeting(void) { return HELLO_TEXT; }
