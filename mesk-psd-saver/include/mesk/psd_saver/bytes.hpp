#pragma once
// The saver writes with the same big-endian appends as the effect descriptor
// writer it shares with KRA style libraries.

#include "mesk/fx/bytes.hpp"

namespace mesk::psd_saver {

using fx::Bytes;
using fx::put_bytes;
using fx::put_chars;
using fx::put_f32;
using fx::put_f64;
using fx::put_i16;
using fx::put_i32;
using fx::put_i64;
using fx::put_u16;
using fx::put_u32;
using fx::put_u64;
using fx::put_u8;

}  // namespace mesk::psd_saver
