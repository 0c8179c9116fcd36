// SPDX-FileCopyrightText: 2026 the Vesprandel authors
// SPDX-License-Identifier: MIT
// A value's bits as another type of the same size: what std::bit_cast does,
// written out because not every standard library we build with has it.
#pragma once

#include <cstring>
#include <type_traits>

namespace vesprandel {

template <class To, class From>
inline To bit_copy(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "a bit copy keeps the size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                  "a bit copy is for plain values");
    To to;
    std::memcpy(&to, &from, sizeof to);  // compiles to a register move
    return to;
}

}  // namespace vesprandel
