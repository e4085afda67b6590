// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing as a ground station writes it: every frame with its own
// opening and closing FEND, and the two special bytes escaped inside.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kwel::generator {

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;

// Appends FEND, the content (command byte first) escaped, FEND.
void appendKissFrame(std::span<const std::uint8_t> content, std::vector<std::uint8_t>& out);

}  // namespace kwel::generator
