/*
 * Lets main call greeting() ahead of its definition.
 */
#ifndef HELLO_H
#define HELLO_H

#define HELLO_TEXT "Hello from the Tarveno example project"

/* The result is a string literal: never free it. */
const char *greeting(void);

#endif
