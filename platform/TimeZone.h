#pragma once

/// Has the C library read the local time zone once for the whole run: with
/// TZ unset it checks /etc/localtime anew on every local-time conversion, a
/// system call for every date a row holds. A program calls it first thing
/// in main(), before any thread starts; a TZ set by the user stands.
void ReadTimeZoneOnce();
