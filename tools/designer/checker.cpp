#include "checker.h"

#include "check_data.h"
#include "check_map.h"
#include "check_paths.h"
#include "check_sheets.h"
#include "rehearsal.h"

void checkGameFolder(CCheck& check) {
  openSession(-1);
  checkDataFiles(check);
  checkPathFiles(check);
  checkMapFile(check);
  checkSheetKeys(check);
  closeSession();
  rehearseGame(check);
}
