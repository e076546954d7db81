// src/image/CarryOver.h
//
// Carrying the instrument's settings into the new program. CarryOverSettings writes the 15
// DM words and the T48 preset read from the PLC into the constants the program loads them
// from; PatchRelayWords writes the two relay flag words (3000-3015 and 3100-3115). Every
// word touched, missed or left alone gets its ChangeList line. A value of -1 means the
// reading failed: the file's word stays and the line says so.
//
// The T48 preset has a fixed place, COD file offsets 97 and 98; a program too short to
// hold it gets no T48 write and no T48 line. A preset that could not be read keeps the
// file's and lists "T48 - error reading of old value!", as the DM words and relay words do.
#pragma once

#include <cstdint>

namespace velunor {

struct Session;

void CarryOverSettings(Session& session);

// word3000 for relays 3000-3015 (-1: DM100 could not be read, the word is not written),
// word3100 for relays 3100-3115.
void PatchRelayWords(Session& session, std::int32_t word3000, std::int32_t word3100);

}  // namespace velunor
