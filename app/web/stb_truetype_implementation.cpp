// Debian's libstb holds stb's code for the host only; the web build compiles the font baker
// from its header.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
