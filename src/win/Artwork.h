// src/win/Artwork.h
//
// The main window's pictures, drawn in code at the pixel size of their place: the side
// picture (the template text "side-picture") a blue panel with a stylised circuit line, the
// small picture ("small-picture") a chip. The caller owns the bitmap (DeleteObject).
#pragma once

#include <windows.h>

#include <string_view>

namespace velunor::win {

HBITMAP MakePicture(std::string_view name, int width, int height);

}  // namespace velunor::win
