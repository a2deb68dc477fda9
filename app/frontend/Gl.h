#pragma once

// The one place the GLES 3.0 API is included from, so every renderer file sees the same header.
#include <GLES3/gl3.h>
