// stb_truetype compiled with the fuzzing instrumentation, so the fuzzer sees inside it.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
