// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's own headers for the files of this folder alone: no other folder sees them.

#include "os/files.h"

#ifdef Q_OS_WIN

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace os {

inline HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

} // namespace os

#endif
