/*
 * Get shares one PageSelections object, made on its first call.
 */
#include "trainer/pages/PageSelections.h"

PageSelections& PageSelections::Get() {
  static PageSelections selections;
  return selections;
}
