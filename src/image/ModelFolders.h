// src/image/ModelFolders.h
//
// The model folders: one folder per thousand serial numbers, relative to the program's own
// folder, where production mode looks for the default COD file "KVR_FFFF.COD" and saves
// the modified one. An empty name is the program folder itself. Serial numbers outside
// 0..9999 have no row in the table and use the program folder too.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velunor {

struct SessionState;

inline constexpr std::array<const char*, 10> kModelFolders = {
    "", "KVR40/", "KVR100/", "KVR200/", "KVR500/", "KVR1000/", "", "", "", ""};

// "" or "KVR40/" ... for serialNumber / 1000; "" outside 0..9999.
std::string ModelFolderName(std::int32_t serialNumber);

// exeDrive + exeFolder + ModelFolderName(serialNumber).
std::string ModelFolderPath(const SessionState& state);

}  // namespace velunor
