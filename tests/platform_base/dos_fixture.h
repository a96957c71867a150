// The file layer's tests run inside their own temporary folder.
#pragma once
#include "platform/base/dosfile.h"
#include "tests/support/in_temp_dir.h"

using DosFolder = InTempDir;
