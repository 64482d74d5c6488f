/*
 * Runs the file checks inside one session, data files first because later checks use what they
 * load, then the rehearsal.
 */
#include "checker.h"

#include "check_data.h"
#include "check_map.h"
#include "check_paths.h"
#include "check_sheets.h"
#include "rehearsal.h"

void checkContentFiles(CCheck& check) {
  openSession(-1);
  checkDataFiles(check);
  checkPathFiles(check);
  checkMapFile(check);
  checkSheetKeys(check);
  closeSession();
}

void checkGameFolder(CCheck& check) {
  checkContentFiles(check);
  rehearseGame(check);
}
