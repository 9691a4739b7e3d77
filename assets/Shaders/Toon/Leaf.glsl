// Foliage: rim-lit, swaying in the wind.
#define RIM
#define SWAY
