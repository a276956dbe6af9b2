/*
 * Holds the one shared set of page selections, made on first use.
 */
#include "trainer/PageSelections.h"

PageSelections& PageSelections::Get() {
  static PageSelections selections;
  return selections;
}
