// src/core/Sha256.h
//
// The SHA-256 digest of a byte string, as 64 lower-case hexadecimal digits: what the run
// record writes for the COD file and for the image sent, so that a production line can
// tell afterwards exactly which bytes went to which unit.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velunor {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace velunor
