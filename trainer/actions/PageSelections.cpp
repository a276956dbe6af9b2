/*
 * Holds the one PageSelections, made on the first Get call.
 */
#include "trainer/actions/PageSelections.h"

PageSelections& PageSelections::Get() {
  static PageSelections selections;
  return selections;
}
