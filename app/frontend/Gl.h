#pragma once

// The one place the GLES API is included from, so every renderer file sees the same header. The
// renderer asks for GLES 3.0 and uses 3.1 (multisampled textures) only where the context has it.
#include <GLES3/gl31.h>
