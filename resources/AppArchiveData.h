// The picture archive (a ZIP file) compiled into the program.
#pragma once

#include <cstddef>

extern const unsigned char appArchiveBytes[];
extern const size_t appArchiveSize;
