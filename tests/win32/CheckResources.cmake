# Checks the resources built into a Windows program: the version resource's strings (in
# UTF-16) and the manifest's version, DPI awareness and supported systems, and an icon.
#   cmake -DEXE=program.exe -DVERSION=4.7.0.0 -P CheckResources.cmake
file(STRINGS ${EXE} wide ENCODING UTF-16LE REGEX "^(FileVersion|ProductVersion|${VERSION})$")
foreach(needed FileVersion ProductVersion ${VERSION})
  list(FIND wide ${needed} at)
  if(at LESS 0)
    message(FATAL_ERROR "${EXE}: the version resource lacks ${needed}")
  endif()
endforeach()
file(READ ${EXE} bytes HEX)
foreach(needed "version=\"${VERSION}\"" "PerMonitorV2" "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"" "IHDR")
  string(HEX "${needed}" hex)
  string(FIND "${bytes}" "${hex}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${EXE}: the resources lack ${needed}")
  endif()
endforeach()
message(STATUS "${EXE}: version ${VERSION}, manifest and icon present")
