/*
 * Enters run_app, which is declared noreturn, so main never returns.
 */
#include "lib/run_app.h"

int main() {
  pacewise::run_app();
}
