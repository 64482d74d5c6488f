#pragma once
// The three prototype files of Data/, read and linked as buildGame reads and links them, with
// everything the game would drop, ignore or leave unlinked reported. The tables stay filled in
// the game record for the checks that follow (the map's attack words).

#include "session.h"

void checkDataFiles(CCheck& check);

// What a number cell of any file reads as, when that is not what it says: "12px" reads as 12,
// "fast" as 0. Empty when the text is a plain number (spaces around it allowed) or empty.
// `written` is the text as the file has it, when the reader changed its case: the part ignored
// is quoted from it.
std::string numberMisread(const std::string& text, const std::string& written = std::string());
