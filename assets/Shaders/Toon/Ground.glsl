// The road, its edges and the end floor: textured, and the only surfaces that
// show the obstacles' shadows.
#define MAIN_TEX
#define RECEIVE_SHADOWS
#define FLAT
