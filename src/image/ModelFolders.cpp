/*
 * Picks the model folder by the thousands of the serial number, so 2345 takes row 2, "KVR100/",
 * and puts the program's drive and folder before it.
 */
#include "image/ModelFolders.h"

#include "core/SessionState.h"

namespace velunor {

std::string ModelFolderName(std::int32_t serialNumber) {
  if (serialNumber < 0 || serialNumber > 9999) return std::string();
  return kModelFolders[static_cast<std::size_t>(serialNumber / 1000)];
}

std::string ModelFolderPath(const SessionState& state) {
  return state.image.exeDrive + state.image.exeFolder + ModelFolderName(state.readings.serialNumber);
}

}  // namespace velunor
