// Buildings: the theme's building texture with windows, rim light.
#define MAIN_TEX
#define RIM
